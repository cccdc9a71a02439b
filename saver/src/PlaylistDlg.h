// The playlist dialog: the user's own music files for the show, stored as the product key's "PlayList".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "SaverResources.h"
#include "Ui/DialogImpl.h"

class CPlaylistDlg : public CDialogImpl<CPlaylistDlg> {
 public:
  enum { IDD = IDD_PLAYLIST };

  // `productKeyName`: the product's key below "Software\Kelvatry\".
  explicit CPlaylistDlg(const std::string& productKeyName);

  BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId = 0) override;

  // The entries as UTF-16: a stored name the ANSI code page cannot express is kept as it is.
  const std::vector<std::wstring>& GetEntries() const { return m_Entries; }
  // Adds a chosen file as the user's choice in the file dialog would (list files are expanded); false,
  // with a message, when its name cannot be stored.
  bool AddChosenFile(const std::wstring& path);

 private:
  BOOL OnInitDialog();
  bool AddPlaylistFiles();
  void RemoveSelected();
  void SavePlaylist();
  void AppendEntry(const std::wstring& path);
  std::string KeyPath() const { return "Software\\Kelvatry\\" + m_strProductKeyName; }

  std::string m_strProductKeyName;
  HWND m_hList = nullptr;
  std::vector<std::wstring> m_Entries;  // in the list view's order
};

// The settings dialog's "Edit Playlist..." button: runs the playlist dialog owned by the active window.
int OpenPlaylistDialog();
