#pragma once
// The drawing screen's navigation bar and its secondary screens: the bar
// buttons (their taps go to the screen's slots), the makers of the secondary
// screens the application hands in, and their popovers on the tablet (pushed
// screens on the phone). Owned by the drawing screen, which it outlives not.

#include <QPointer>
#include <QRect>
#include <QToolButton>
#include <functional>
#include <map>

#include "platform/ui/Popover.h"
#include "platform/ui/Screen.h"

class QVBottomBarManager;
class QVPdfContainerVC;

class QVDrawingBars {
 public:
  explicit QVDrawingBars(QVPdfContainerVC& screen) : screen_(screen) {}
  QVDrawingBars(const QVDrawingBars&) = delete;
  QVDrawingBars& operator=(const QVDrawingBars&) = delete;

  // Secondary screens: how a new one of a kind is made; a kind without one is
  // not built yet and does not open.
  void setSecondaryScreenMaker(int which, std::function<ui::Screen*()> maker);
  ui::Screen* makeSecondaryScreen(int which);
  // Opens the kind's screen in its popover (made on first use), anchored at
  // a button or, without one on screen, at a rectangle; on the phone pushed.
  void openSecondary(QPointer<ui::Popover>& field, int which, QWidget* anchor, const QRect& anchorRect,
                     int arrows, bool closeAllFirst);
  void closeSecondary(QPointer<ui::Popover>& field);
  // Pushes the kind's screen onto the drawing screen's stack.
  void pushSecondary(int which);

  // The bar buttons by the user's rights and the device, and the bottom bar.
  void addTopAndBottomToolbarItems(QVBottomBarManager* bottomBar);
  void updateOpenFileButtonInfo();
  void updateLeftBarButtonItemsTextAsPerSelectedLanguage();
  void updateRightBarButtonItemsTextAsPerSelectedLanguage();

  // The popovers of the screen's own secondary screens.
  void openFileBrowser();
  void openHelp(QWidget* anchor);
  void openExport(QWidget* anchor);
  void openLegend(QWidget* anchor);
  void openTarnoProjectWebView(QWidget* anchor);
  void openStartStop();
  void openSymbols();
  void closeFileBrowser() { closeSecondary(pdfs_); }
  void closeHelp() { closeSecondary(help_); }
  void closeExport() { closeSecondary(export_); }
  void closeLegend() { closeSecondary(legend_); }
  void closeSymbols() { closeSecondary(symbols_); }
  void closeTarnoProjectWebView() { closeSecondary(webView_); }
  void closeStartStop() { closeSecondary(startStop_); }
  // Drops the seven popovers (memory warning); each is made again when next
  // opened.
  void releasePopoverControllers();
  // The file browser's popover := none, so the next Open builds a fresh one.
  void dropFileBrowserPopover();

  ui::Popover* popControllerPdfs() const { return pdfs_; }
  ui::Popover* popControllerExport() const { return export_; }
  ui::Popover* popControllerHelp() const { return help_; }
  ui::Popover* popControllerLegend() const { return legend_; }
  ui::Popover* popControllerSymbols() const { return symbols_; }
  ui::Popover* popControllerWebView() const { return webView_; }
  ui::Popover* popControllerStartStop() const { return startStop_; }

 private:
  QVPdfContainerVC& screen_;
  std::map<int, std::function<ui::Screen*()>> makers_;
  QPointer<ui::Popover> pdfs_, export_, help_, legend_, symbols_, webView_, startStop_;
  QPointer<QToolButton> btnOpenFile_, btnSave_, btnStartStop_, btnBack_, btnSymbols_, btnRemoveAll_;
};
