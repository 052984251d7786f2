#include "report/blade_art.h"

#if __has_include("profile/blade.h")
#include "profile/blade.h"
#define TOLVIK_HAVE_BLADE 1
#endif

namespace tolvik::report {

std::string _blade_art(const keysys::Keyway& spec, const std::vector<int>& cuts, const std::string& ink,
                       const std::string& muted) {
#ifdef TOLVIK_HAVE_BLADE
    (void)spec, (void)cuts, (void)ink, (void)muted;
    return {};
#else
    (void)spec, (void)cuts, (void)ink, (void)muted;
    return {};
#endif
}

}  // namespace tolvik::report
