#pragma once
// Which links the window hands to the system (browser, mail program) when the user follows them.
#include <QUrl>
#include <optional>

namespace tolvik::shell {

// The URL to hand over for `url`: a web address (http, https) as it is; a mail address (mailto)
// without its query or fragment, so that a link cannot fill in a message's text or attach a file;
// nothing for any other URL.
std::optional<QUrl> link_to_hand_over(const QUrl& url);

}  // namespace tolvik::shell
