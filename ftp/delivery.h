#pragma once
#include <string>

class savewindow;
namespace save {
struct QuickSaveSettings;
}

// The FTP half of the production save: the favourite chosen in the save window or the default
// one of quick save, the production files written into the temporary folder of this run, the
// first upload, and "Cancel Transfer". One delivery at a time (ftp_globals.h).
namespace ftp {

// Sets the production save's FTP hooks and the sessions' status sink (start-up); ends every
// session and removes the temporary files of the run (quit).
void InstallDelivery();
void ReleaseDelivery();

// The favourite of that name (letter case ignored, the last such line winning) into the FTP
// globals; nothing changes when the favourites file has no such favourite.
void LoadFavourite(const std::string& name);
// The default favourite into the FTP globals. False, with only FTPName changed, when the
// favourites file is missing or has no favourite of the default name.
bool GetDefaultFTPServer();

// The save window's FTP save, to the favourite loaded last.
void SaveFTP(class savewindow& window);
// Quick save to the default favourite, just loaded, with the FTP Status window. Quick save
// calls it only while no delivery runs: it has refused before loading the default favourite.
void QuickSaveFTP(const save::QuickSaveSettings& settings, const std::string& baseName);
// The save window's "Cancel Transfer": only while an upload of the delivery runs.
void CancelTransfer(class savewindow& window);

// Cancels the running upload: its session ends (its report shows the reason), the clean-up
// starts, and the temporary files are deleted.
void CancelUpload();
// Asked before the program quits: while an upload runs, whether to go on sending or to cancel
// the delivery (its partial files removed from the server) and quit.
bool ConfirmQuit();
inline constexpr const char* kQuitDuringDeliveryMessage =
    "A file is still being sent by FTP.  If you quit now, its delivery is cancelled and the "
    "part already sent is removed from the server.";
// The same question while nothing of the delivery has reached the server (still connecting).
inline constexpr const char* kQuitBeforeSendingMessage =
    "A file is about to be sent by FTP.  If you quit now, its delivery is cancelled and nothing "
    "is sent.";

// The save window leaves its uploading state: the arrows hidden, Save and Cancel enabled.
void EndSaveWindowUpload(class savewindow& window);

inline constexpr const char* kNoTemporaryFolderMessage =
    "The temporary folder for the FTP delivery could not be made.  Nothing was sent.";

}  // namespace ftp
