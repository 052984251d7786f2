"""The X display's keyboard, as a user's: `xkeys.py <display> focus` gives the window named Tolvik
the input focus; `xkeys.py <display> <keys>` presses X key names joined by "+" ("Control_L+s") in
order and releases them in reverse. Keys go where a user's go: through the window's menu
shortcuts before the page. Uses XTest through ctypes.
"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
P, W, I = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
x11.XOpenDisplay.restype = P
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = W
x11.XDefaultRootWindow.argtypes = [P]
x11.XQueryTree.argtypes = [P, W, ctypes.POINTER(W), ctypes.POINTER(W), ctypes.POINTER(ctypes.POINTER(W)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [P, W, ctypes.POINTER(ctypes.c_char_p)]
x11.XSetInputFocus.argtypes = [P, W, I, W]
x11.XStringToKeysym.restype = W
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [P, W]
x11.XSync.argtypes = [P, I]
xtst.XTestFakeKeyEvent.argtypes = [P, ctypes.c_uint, I, W]
REVERT_TO_PARENT, CURRENT_TIME, IS_VIEWABLE = 2, 0, 2


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", I), ("y", I), ("width", I), ("height", I), ("border_width", I), ("depth", I),
                ("visual", P), ("root", W), ("class_", I), ("bit_gravity", I), ("win_gravity", I),
                ("backing_store", I), ("backing_planes", W), ("backing_pixel", W), ("save_under", I),
                ("colormap", W), ("map_installed", I), ("map_state", I), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", I), ("screen", P)]


x11.XGetWindowAttributes.argtypes = [P, W, ctypes.POINTER(WindowAttributes)]


def tolvik_window(display):
    root = x11.XDefaultRootWindow(display)
    parent, kids, count = W(), ctypes.POINTER(W)(), ctypes.c_uint()
    x11.XQueryTree(display, root, ctypes.byref(W()), ctypes.byref(parent), ctypes.byref(kids), ctypes.byref(count))
    for i in range(count.value):
        name, seen = ctypes.c_char_p(), WindowAttributes()
        if not x11.XFetchName(display, kids[i], ctypes.byref(name)) or not (name.value or b"").startswith(b"Tolvik"):
            continue
        if x11.XGetWindowAttributes(display, kids[i], ctypes.byref(seen)) and seen.map_state == IS_VIEWABLE:
            return kids[i]
    sys.exit("no window named Tolvik shown on " + sys.argv[1])


def main():
    display = x11.XOpenDisplay(sys.argv[1].encode())
    if not display:
        sys.exit("cannot open the display " + sys.argv[1])
    if sys.argv[2] == "focus":
        x11.XSetInputFocus(display, tolvik_window(display), REVERT_TO_PARENT, CURRENT_TIME)
        x11.XSync(display, 0)
        return
    codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(k.encode())) for k in sys.argv[2].split("+")]
    if 0 in codes:
        sys.exit("an unknown key name in " + sys.argv[2])
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, CURRENT_TIME)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, CURRENT_TIME)
    x11.XSync(display, 0)


if __name__ == "__main__":
    main()
