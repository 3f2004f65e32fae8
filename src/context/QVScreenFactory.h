#pragma once
// The root screens the context puts into the window are built in higher
// layers (splash and login in screens, the drawing screen in workspace,
// settings later). Those layers register them here at start-up; plain
// placeholders stand in until they do. Installing the factory fills
// QVHelper's navigation hooks with the window's root swaps and the
// navigation stack's pushes and pops.
//
// The hooks below are the operations the application delegate needs from
// screens it cannot include; their owners fill them.

#include <QString>
#include <functional>

namespace ui {
class Screen;
class NavigationStack;
}  // namespace ui

class QVScreenFactory {
 public:
  enum Which { InitialScreen, LoginScreen, PdfContainerScreen, SettingsScreen };

  struct Entry {
    // The shared instance, made on first use.
    std::function<ui::Screen*()> instance;
    // A fresh instance that becomes the shared one.
    std::function<ui::Screen*()> newInstance;
  };

  static void registerScreen(Which which, Entry entry);
  static ui::Screen* instance(Which which);
  static ui::Screen* newInstance(Which which);
  // Placeholders and empty hooks again (tests).
  static void reset();
  // Fills QVHelper's navigation hooks and the cloud-link test; idempotent.
  // registerScreen installs too.
  static void install();

  // A shared screen being replaced: it stops being retained and goes with
  // its container, or at once when no container shows it.
  static void retireScreen(ui::Screen* screen);

  // Operations of the drawing screen and the screens above it.
  struct Hooks {
    // QVPdfContainerVC::openFile(path, showPageNo, isDownloadPlist, isInitPageData)
    std::function<void(const QString&, int, bool, bool)> openFile;
    // QVPdfContainerVC::updateOpenFileButtonInfo
    std::function<void()> updateOpenFileButtonInfo;
    // popControllerPdfs := none, so the next Open builds a fresh browser
    std::function<void()> dropFileBrowserPopover;
    // Saves the open drawing when it has changed.
    std::function<void()> saveDataIfUpdated;
    // QVSettingsVC::updateDropboxLinkStatus
    std::function<void()> updateDropboxLinkStatus;
    // QVDropboxDataTransfer::isDownloadAllDropboxFiles / downloadAllFiles
    std::function<bool()> isDownloadAllDropboxFiles;
    std::function<void()> downloadAllDropboxFiles;
  };
  static Hooks& hooks();
};
