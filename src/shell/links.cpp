/*
 * Filters followed links by scheme, compared case-insensitively: http and https pass unchanged
 * when they name a host, and mailto loses its query and fragment.
 */
#include "links.h"

namespace tolvik::shell {

std::optional<QUrl> link_to_hand_over(const QUrl& url) {
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        if (url.host().isEmpty()) return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("mailto")) {
        QUrl mail(url);
        mail.setQuery(QString());
        mail.setFragment(QString());
        // A mailto with no address left is refused.
        if (mail.path().isEmpty()) return std::nullopt;
        return mail;
    }
    return std::nullopt;
}

}  // namespace tolvik::shell
