// The frame's editors of its contract lists: the custom layouts, the own list
// and the blocks. The layout editor changes the frame's second code list
// while it runs; the floating list shows the change once it is closed.
#include "frame/MainFrame.h"
#include "resource/ResourceIds.h"
#include "tables/BlockStockDlg.h"
#include "tables/LayoutSetDlg.h"

using namespace platform;

void CMainFrame::MapListDialogCommands() {
    MapCommand(ID_LAYOUT_SETTINGS, [this] {
        CLayoutSetDlg dialog(this, tables_);
        dialog.DoModal();
        RefreshCodeLists();
    });
    MapCommand(ID_SET_OWN_LIST, [this] {
        CMyStockDlg dialog(this, tables_);
        dialog.DoModal();
    });
    MapCommand(ID_SET_BLOCKS, [this] {
        CBlockStockDlg dialog(this, tables_);
        dialog.DoModal();
    });
}
