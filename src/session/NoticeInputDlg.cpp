/*
 * Edits a notice text that can be loaded from or saved to a file. Both file handlers work on the
 * text control directly, so `text` changes only when the exchange runs; the caller reads it after
 * the dialog ends with OK.
 */
#include "session/NoticeInputDlg.h"

#include <cstdio>
#include <new>

#include "platform/AtomicFile.h"
#include "platform/DataExchange.h"
#include "platform/FileDialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "resource/DialogTemplates.h"

using namespace platform;

namespace {

constexpr const char* kFilter = "Text file(*.txt)|*.txt||";
constexpr const char* kCannotOpen = " 文 件 不 能 打 开 !";
constexpr const char* kTooLong = " 文 件 太 长 !";
constexpr const char* kNoMemory = " 没 有 足 够 的 内 存 !";

FileDialogOptions TextFileOptions() {
    FileDialogOptions options;
    options.filter = kFilter;
    options.overwritePrompt = true;
    options.hideReadOnly = true;
    return options;
}

}  // namespace

CNoticeInputDlg::CNoticeInputDlg(Wnd* parent) : Dialog(IDD_NOTICE_INPUT, parent) {
    RegisterDialogTemplates();
    MapCommand(IDC_NOTICE_LOAD, [this] { OnLoad(); });
    MapCommand(IDC_NOTICE_SAVE, [this] { OnSave(); });
}

bool CNoticeInputDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    CenterWindow();
    return true;
}

void CNoticeInputDlg::DoDataExchange(DataExchange& dx) { DDX_Text(dx, IDC_NOTICE_TEXT, text); }

void CNoticeInputDlg::OnLoad() {
    const auto path = GetOpenFileName(TextFileOptions(), this);
    if (!path) return;
    FilePtr file = OpenShared(*path, "rb", SH_DENYNO);
    const auto length = FileLength(*path);
    // An empty file passes: `!length` asks whether a length was obtained, not whether it is zero.
    if (!file || !length) {
        AfxMessageBox(kCannotOpen);
        return;
    }
    // Checked before the buffer is sized, so the limit also bounds the allocation.
    if (*length > kMaxFileBytes) {
        AfxMessageBox(kTooLong);
        return;
    }
    std::string bytes;
    try {
        bytes.resize(std::size_t(*length));
    } catch (const std::bad_alloc&) {
        AfxMessageBox(kNoMemory);
        return;
    }
    // The file may have shrunk since it was measured, so the string is cut to what fread
    // delivered: 120 bytes measured and 100 read leaves 100.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    SetDlgItemText(IDC_NOTICE_TEXT, bytes);
}

void CNoticeInputDlg::OnSave() {
    const auto path = GetSaveFileName(TextFileOptions(), this);
    if (!path) return;
    // Written whole beside the old file and renamed over it: a crash never
    // leaves the user's text file half written.
    if (!WriteFileAtomic(*path, GetDlgItemText(IDC_NOTICE_TEXT))) AfxMessageBox(kCannotOpen);
}
