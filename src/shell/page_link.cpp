/*
 * Forwards each call the page makes over WebChannel to the matching function its owner supplied,
 * so the object keeps no state of its own.
 */
#include "page_link.h"

namespace tolvik::shell {

PageLink::PageLink(std::function<void(qulonglong, const QString&, const QString&)> posted,
                   std::function<void()> attached, std::function<void()> started, QObject* parent)
    : QObject(parent), posted_(std::move(posted)), attached_(std::move(attached)), started_(std::move(started)) {}

void PageLink::post(qulonglong id, const QString& op, const QString& args) { posted_(id, op, args); }

void PageLink::attached() { attached_(); }

void PageLink::started() { started_(); }

}  // namespace tolvik::shell
