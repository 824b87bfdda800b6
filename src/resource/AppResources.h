#pragma once
// The application's resource tables: the main menu with its accelerators,
// the page popups, the toolbar with its icons and the string table.
//
// Popup menus (120, 209) are registered as their entries, not wrapped in a
// popup, so a page tracks FindMenu(id)->items directly.

// Registers every table with the platform's resource registry. Call once
// before the frame is created; calling again replaces the tables.
void RegisterAppResources();
