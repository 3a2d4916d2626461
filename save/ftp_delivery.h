#pragma once
#include <functional>
#include <string>

class savewindow;
namespace platform {
class PopupMenu;
}

// The FTP half of the production save, supplied by the FTP part when it starts. Until it is,
// the save window's FTP tab shows its controls with no favourite in the popup, and Save on that
// tab, like a quick save to FTP, tells the user that FTP delivery is not available.
namespace save {

struct QuickSaveSettings;

struct FtpDelivery {
  // Refills the favourites popup from the favourites file and selects the default favourite
  // (whose change event then loads it).
  std::function<void(platform::PopupMenu& ftpmenu)> fillFavourites;
  // Loads the favourite of that name (the popup's text) into the FTP globals.
  std::function<void(const std::string& name)> loadFavourite;
  // The window's FTP save: the production files into the temporary folder, then the first
  // upload to the favourite loaded last. A favourite is selected when it is called.
  std::function<void(class savewindow& window)> saveFTP;
  // The window's "Cancel Transfer".
  std::function<void(class savewindow& window)> cancelTransfer;
  // Loads the default favourite into the FTP globals; false when the favourites file has none
  // of the default name (nothing is then sent).
  std::function<bool()> getDefaultFTPServer;
  // Quick save to the default favourite, just loaded: the files named after `baseName` into
  // the temporary folder, the FTP Status window, the first upload.
  std::function<void(const QuickSaveSettings& settings, const std::string& baseName)> quickSave;
  // Whether a delivery runs now, its clean-up included: the save window then keeps Save
  // disabled and leaves the favourites alone, and another delivery is refused until it ends.
  std::function<bool()> uploading;
};

FtpDelivery& Ftp();

// The default favourite into the FTP globals; false when there is none (or no FTP part).
bool GetDefaultFTPServer();
// Whether an upload runs now (never while there is no FTP part).
bool Uploading();

}  // namespace save
