// The frame's commands of the analysis subsystem: the ratio and spread
// chart's set-up, whose work lives in the subsystem's own dialog.
#include "analysis/ArbitrageSetDlg.h"
#include "frame/MainFrame.h"
#include "resource/ResourceIds.h"

void CMainFrame::MapAnalysisCommands() { MapCommand(ID_ARBITRAGE_CHART, [this] { OnArbitrageChart(); }); }

void CMainFrame::OnArbitrageChart() { RunArbitrageSetup(*this); }
