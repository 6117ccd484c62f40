// SPDX-License-Identifier: MIT
#include "help/help_viewer_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "help/help_viewer.h"

namespace kronvel {
namespace {

// A top-level widget's name is its window title.
QAccessibleInterface* HelpViewerFactory(const QString&, QObject* object) {
  if (auto* viewer = qobject_cast<HelpViewer*>(object); viewer && viewer->isWindow()) {
    return new QAccessibleWidget(viewer, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallHelpViewerAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(HelpViewerFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kronvel
