#pragma once
// The templates of the indicator parameter dialogs and their ids.

#include "platform/Types.h"

constexpr platform::UINT IDD_MACD_PARAM = 104;
constexpr platform::UINT IDD_DMI_PARAM = 105;
constexpr platform::UINT IDD_DMA_PARAM = 106;
constexpr platform::UINT IDD_EXPMA_PARAM = 107;
constexpr platform::UINT IDD_TRIX_PARAM = 108;
constexpr platform::UINT IDD_BRAR_PARAM = 109;
constexpr platform::UINT IDD_VR_PARAM = 111;
constexpr platform::UINT IDD_EMV_PARAM = 112;
constexpr platform::UINT IDD_WVAD_PARAM = 113;
constexpr platform::UINT IDD_RSI_PARAM = 114;
constexpr platform::UINT IDD_WR_PARAM = 115;
constexpr platform::UINT IDD_KDJ_PARAM = 116;
constexpr platform::UINT IDD_CCI_PARAM = 117;
constexpr platform::UINT IDD_ROC_PARAM = 118;
constexpr platform::UINT IDD_MIKE_PARAM = 119;
constexpr platform::UINT IDD_BOLL_PARAM = 120;
constexpr platform::UINT IDD_VOLUME_MA_PARAM = 145;
constexpr platform::UINT IDD_CR_PARAM = 156;
constexpr platform::UINT IDD_KLINE_MA_PARAM = 190;

// The value edits are numbered from this one in value order.
constexpr platform::UINT IDC_PARAM_FIRST = 1002;
// The help button of the indicator dialogs.
constexpr platform::UINT IDC_PARAM_HELP = 1007;
// The K-line averages dialog's count of averages.
constexpr platform::UINT IDC_PARAM_MA_COUNT = 1043;

// Registers every template above; running it again changes nothing.
void RegisterIndicatorDialogTemplates();
