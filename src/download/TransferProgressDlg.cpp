/*
 * Turns progress records into texts and two bars from stored state: the last TRANSFERSTATUS and a
 * running sum of finished packages. SetMode begins a phase and zeroes that state; OnProgress
 * stores a record, refreshes the texts and invalidates the bar areas, and OnPaint draws from what
 * was stored. When the window goes, PostNcDestroy clears the owner's pointer.
 */
#include "download/TransferProgressDlg.h"

#include <cstdio>
#include <cstring>

#include "download/DownloadTemplates.h"
#include "platform/Dc.h"
#include "resource/Utilities.h"

using namespace platform;

namespace {

struct ModeTexts {
    const char* caption;
    const char* labels[5];
};

// Indexed by mode - 1; the labels follow the order of kLabelIds, as SetMode pairs them by
// position.
constexpr ModeTexts kModes[2] = {
    {"盘后数据下载", {"正在传输", "传输内容", "传输指示", "传输总长度", "现在已传输"}},
    {"盘后数据转档", {"正在处理", "处理内容", "处理指示", "处理总长度", "现在已处理"}},
};
constexpr UINT kLabelIds[5] = {IDC_TRANSFER_LABEL_DOING, IDC_TRANSFER_LABEL_KIND, IDC_TRANSFER_LABEL_STATUS,
                               IDC_TRANSFER_LABEL_TOTAL, IDC_TRANSFER_LABEL_DONE};

std::string WithSeparators(std::int64_t value) {
    // The separators go into the same buffer: a 64-bit number takes at most 20 characters with its
    // sign, and 6 separators and the terminator make 27.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", long(value));
    InsertThousandsSeparators(text, ',');
    return text;
}

const char* BarKindText(std::uint16_t sub) {
    switch (sub) {
        case 0x10: case 0x20: return "日线数据...";
        case 0x30: return "5分钟数据...";
        case 0x40: return "15分钟数据...";
        case 0x50: return "30分钟数据...";
        case 0x60: return "60分钟数据...";
        case 0x70: return "120分钟数据...";
        case 0x80: return "周线数据...";
        case 0x90: return "月线数据...";
        case 0xB0: return "1分钟数据...";
        case 0xC0: return "3分钟数据...";
        default: return "";
    }
}

const char* TextKindText(std::uint16_t sub) {
    switch (sub) {
        case 0x01: return "上海证交所信息...";
        case 0x02: return "深圳证交所信息...";
        case 0x03: return "券商信息2...";
        case 0x04: return "券商信息...";
        case 0x05: return "个股资料...";
        case 0x06: return "其他资料...";
        default: return "";
    }
}

}  // namespace

// The top bit is masked off, so 0x0130 and 0x8130 both give family 1 with sub 0x30, "5分钟数据...".
std::string GetTransferKindText(std::uint16_t kind) {
    switch ((kind & 0x7F00) >> 8) {
        case 1: return BarKindText(kind & 0xFF);
        case 2: return "历史分时数据...";
        case 3: return TextKindText(kind & 0xFF);
        case 8: return "新程序...";
        default: return "未知";
    }
}

CTransferProgressDlg::CTransferProgressDlg(CTransferProgressDlg** ownerSlot, Wnd* parent)
    : Dialog(IDD_TRANSFER_PROGRESS, parent), ownerSlot_(ownerSlot) {
    RegisterDownloadDialogTemplates();
    // The object must come from new, as it deletes itself; storing its pointer in the owner's slot
    // is left to the caller.
    SetDeleteOnDestroy(true);
    Create();
}

bool CTransferProgressDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetDlgItemText(IDC_TRANSFER_KIND, "等候接收盘后数据");
    CenterWindow();
    return true;
}

// An unknown mode keeps the caption and labels, and a total of 0 or less keeps the former total;
// the counts start afresh in either case.
void CTransferProgressDlg::SetMode(int mode, std::int32_t total) {
    if (mode == kDownload || mode == kConversion) {
        mode_ = mode;
        const ModeTexts& texts = kModes[mode - 1];
        SetWindowText(texts.caption);
        for (int i = 0; i < 5; ++i) SetDlgItemText(kLabelIds[i], texts.labels[i]);
    }
    status_ = TRANSFERSTATUS{};
    if (total > 0) {
        total_ = total;
        SetDlgItemText(IDC_TRANSFER_TOTAL, WithSeparators(total));
    }
    completed_ = 0;
    Invalidate(true);
}

void CTransferProgressDlg::ShowIfChanged(UINT id, const std::string& text) {
    if (GetDlgItemText(id) != text) SetDlgItemText(id, text);
}

void CTransferProgressDlg::OnProgress(std::uint16_t kind, const TRANSFERSTATUS& status) {
    status_ = status;
    if (kind != 0 && kind != kindShown_) {
        kindShown_ = kind;
        SetDlgItemText(IDC_TRANSFER_KIND, GetTransferKindText(kind));
    }
    // The text may fill its array without a terminator, hence strnlen.
    ShowIfChanged(IDC_TRANSFER_STATUS, std::string(status.text, strnlen(status.text, sizeof status.text)));
    // Expects one record per package with done equal to size: after packages of 1000 and 500 the
    // sum is 1500, while 400 of 500 still leaves it at 1000.
    if (status.size > 0 && status.done == status.size) completed_ += status.size;
    SetDlgItemText(IDC_TRANSFER_DONE, WithSeparators(completed_));
    const Rect package = ItemRect(IDC_TRANSFER_PACKAGE_BAR);
    const Rect whole = ItemRect(IDC_TRANSFER_TOTAL_BAR);
    InvalidateRect(&package, true);
    InvalidateRect(&whole, true);
}

void CTransferProgressDlg::PaintBar(Dc& dc, UINT id, double fraction) {
    const Rect area = ItemRect(id);
    if (fraction < 0) fraction = 0;
    if (fraction > 1) fraction = 1;
    // With left 10, width 200 and fraction 0.25 the split is at 60; blue covers the white bar up
    // to there.
    const int split = area.left + int(double(area.Width()) * fraction);
    Brush rest(RGB(255, 255, 255));
    Brush* old = dc.SelectObject(&rest);
    dc.Rectangle(area);
    dc.SelectObject(&doneBrush_);
    if (split > area.left) dc.Rectangle(Rect{area.left, area.top, split, area.bottom});
    // `rest` is local, so it has to leave the device context before it is destroyed.
    dc.SelectObject(old);
}

void CTransferProgressDlg::OnPaint(Dc& dc) {
    if (status_.size > 0) PaintBar(dc, IDC_TRANSFER_PACKAGE_BAR, double(status_.done) / double(status_.size));
    if (total_ > 0) PaintBar(dc, IDC_TRANSFER_TOTAL_BAR, double(completed_) / double(total_));
}

void CTransferProgressDlg::OnCancel() {
    if (!cancelPressed_) {
        cancelPressed_ = true;
        SetDlgItemText(IDCANCEL, "关闭");
        return;
    }
    DestroyWindow();
}

void CTransferProgressDlg::PostNcDestroy() {
    // The slot may point to another window by now, so it is compared first; this comes before the
    // base call because the object deletes itself on destruction.
    if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    Dialog::PostNcDestroy();
}
