// The playlist dialog.
#include "PlaylistDlg.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "Engine/Log.h"
#include "Engine/Product.h"
#include "SaverRegistry.h"
#include "LanguageTable.h"
#include "PlaylistFiles.h"
#include "TextConversion.h"
#include "Ui/ApartmentThread.h"

namespace {

const size_t kFileBufferLength = 65535;

// The file dialog's filters: pairs of display name and pattern, each ended by a zero, and a final zero.
std::wstring BuildFilters() {
  struct Filter {
    std::wstring name, pattern;
  } filters[] = {
      {g_LanguageTable.TranslateToWide("All supported files") +
           L" (*.m3u,*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid)",
       L"*.m3u;*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid"},
      {g_LanguageTable.TranslateToWide("Playlist Files") + L" (*.m3u,*.pls)", L"*.m3u;*.pls"},
      {L"MP3 (*.mp3)", L"*.mp3"},
      {L"Windows Media Audio (*.wma)", L"*.wma"},
      {L"Advanced Audio Coding (*.aac)", L"*.aac"},
      {L"Ogg Vorbis (*.ogg)", L"*.ogg"},
      {L"Advanced Audio Coding (*.m4a)", L"*.m4a"},
      {L"FLAC (*.flac)", L"*.flac"},
      {L"Windows Audio File (*.wav)", L"*.wav"},
      {L"MIDI File (*.mid)", L"*.mid"},
  };
  std::wstring list;
  for (const Filter& f : filters) {
    list += f.name;
    list += L'\0';
    list += f.pattern;
    list += L'\0';
  }
  list += L'\0';
  return list;
}

}  // namespace

CPlaylistDlg::CPlaylistDlg(const std::string& productKeyName) : m_strProductKeyName(productKeyName) {}

void CPlaylistDlg::AppendEntry(const std::wstring& path) {
  // The stored list is one line an entry, so a zero or a line end inside a name would cut or split it.
  if (path.find_first_of(std::wstring(L"\0\n\r", 3)) != std::wstring::npos) {
    g_Log.Print("The playlist cannot store a name with a zero byte or a line end in it; it was not added\n");
    return;
  }
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = int(m_Entries.size());
  item.pszText = const_cast<wchar_t*>(path.c_str());
  SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  m_Entries.push_back(path);
}

BOOL CPlaylistDlg::OnInitDialog() {
  m_hList = GetDlgItem(IDC_PLAYLIST_LIST);
  // The header is hidden; the blanks make the one column wide enough for long paths.
  std::wstring heading = L"FileName" + std::wstring(98, L' ');
  LVCOLUMNW column = {};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
  column.fmt = LVCFMT_LEFT;
  column.pszText = &heading[0];
  column.cx = int(SendMessageW(m_hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(heading.c_str()))) + 15;
  SendMessageW(m_hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

  // Read as UTF-16: a name stored in another code page than today's (the system's language changed, or
  // another tool wrote it) would come back as "?" through the ANSI functions and be saved so on OK.
  // Such a name is kept as it is stored; the show cannot open it until the code page can express it.
  std::wstring stored;
  ReadRegistryWideString(MachineHive(), KeyPath(), "PlayList", stored);
  bool unexpressible = false;
  for (const std::wstring& entry : ParseStoredPlaylist(stored)) {
    std::string ansi;
    if (!WideToAnsiExact(entry, &ansi)) unexpressible = true;
    AppendEntry(entry);
  }
  if (unexpressible)
    g_Log.Print("The stored playlist names files the system's code page cannot express; they are kept as stored\n");

  g_LanguageTable.SelectTextBlock("Screensaver Settings Dialog");
  g_LanguageTable.TranslateWindow(m_hWnd);
  return TRUE;
}

bool CPlaylistDlg::AddChosenFile(const std::wstring& path) {
  std::string ansi;
  // The list is stored in the ANSI code page; a name it cannot express would be stored as another name.
  if (!WideToAnsiExact(path, &ansi)) {
    g_Log.Print("The playlist cannot store a chosen file's name in the system's code page; it was not added\n");
    MessageBox(g_LanguageTable.TranslateToWide(
                   "This file name contains characters that the playlist cannot store. Please rename the file:") +
                   L"\n\n" + path,
               g_LanguageTable.TranslateToWide("Error!"), MB_OK | MB_ICONERROR);
    return false;
  }
  for (const std::string& entry : ExpandPlaylistFile(ansi)) AppendEntry(CodepageToWide(entry, CP_ACP));
  return true;
}

bool CPlaylistDlg::AddPlaylistFiles() {
  const std::wstring filters = BuildFilters();
  std::vector<wchar_t> files(kFileBufferLength, L'\0');
  wchar_t title[261] = {};
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_hWnd;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = files.data();
  dialog.nMaxFile = DWORD(files.size());
  dialog.lpstrFileTitle = title;
  dialog.nMaxFileTitle = 261;
  dialog.lpstrDefExt = L"*.*";
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // The file dialog hosts the Shell's views, which need a single-threaded apartment.
  BOOL chosen = FALSE;
  RunInSingleThreadedApartment([&] {
    chosen = GetOpenFileNameW(&dialog);
    if (!chosen) CommDlgExtendedError();
  });
  if (!chosen) return false;
  for (const std::wstring& path : SplitChosenFiles(files.data(), files.size(), dialog.nFileOffset)) AddChosenFile(path);
  return true;
}

void CPlaylistDlg::RemoveSelected() {
  if (SendMessageW(m_hList, LVM_GETSELECTEDCOUNT, 0, 0) <= 0) return;
  for (int i = 0; i < int(m_Entries.size());) {
    if (SendMessageW(m_hList, LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED) & LVIS_SELECTED) {
      SendMessageW(m_hList, LVM_DELETEITEM, WPARAM(i), 0);
      m_Entries.erase(m_Entries.begin() + i);
    } else {
      ++i;
    }
  }
}

void CPlaylistDlg::SavePlaylist() {
  std::wstring text;
  for (const std::wstring& entry : m_Entries) text += entry + L"\n";
  if (FAILED(WriteRegistryWideString(MachineHive(), KeyPath(), "PlayList", text))) {
    // The list stays on screen, so the user can try again or cancel knowingly.
    g_Log.Print("FAILED to write the playlist to the registry\n");
    MessageBox(g_LanguageTable.TranslateToWide("The playlist could not be saved: writing to the registry failed."),
               g_LanguageTable.TranslateToWide("Error!"), MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(0);
}

BOOL CPlaylistDlg::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result, DWORD mapId) {
  if (mapId != 0) return FALSE;
  result = 0;
  switch (message) {
    case WM_INITDIALOG:
      result = OnInitDialog();
      return TRUE;
    case WM_CLOSE:
      EndDialog(0);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_PLAYLIST_ADD: AddPlaylistFiles(); return TRUE;
        case IDC_PLAYLIST_REMOVE: RemoveSelected(); return TRUE;
        case IDOK: SavePlaylist(); return TRUE;
        case IDCANCEL: EndDialog(0); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}

int OpenPlaylistDialog() {
  CPlaylistDlg dialog(Product::GetAppName());
  dialog.DoModal(GetActiveWindow());
  return 0;
}
