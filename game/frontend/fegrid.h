#pragma once
// Data grids: cells with their texts, colours, alignment and borders, the column layout
// that fits the grid's width, drawing and the cell under the pointer. Rows and columns
// count the header rows and columns; out-of-range cells are ignored.
#include <cstdint>

struct FeElement;

void FEELEM_SetCellText(FeElement* element, int32_t row, int32_t column, const char* text);
void FE_SetCellText(int32_t slot, int32_t row, int32_t column, const char* text);
// 1 with the display row and column under the pointer; 0 with -1, -1 when there is none.
int32_t FEELEM_CellAtMouse(FeElement* element, int32_t* row, int32_t* column);
int32_t FE_CellAtMouse(int32_t slot, int32_t* row, int32_t* column);

void FEELEM_SetGridAlign(FeElement* element, int32_t align);
void FE_SetGridAlign(int32_t slot, int32_t align);
void FEELEM_SetColumnAlign(FeElement* element, int32_t column, int32_t align);
void FE_SetColumnAlign(int32_t slot, int32_t column, int32_t align);
void FEELEM_SetCellAlign(FeElement* element, int32_t row, int32_t column, int32_t align);

void FEELEM_SetRowBackground(FeElement* element, int32_t row, uint32_t argb, int32_t alpha);
void FE_SetRowBackground(int32_t slot, int32_t row, uint32_t argb, int32_t alpha);
void FEELEM_SetColumnBackground(FeElement* element, int32_t column, uint32_t argb, int32_t alpha);
void FE_SetColumnBackground(int32_t slot, int32_t column, uint32_t argb, int32_t alpha);
void FEELEM_SetCellBackground(FeElement* element, int32_t row, int32_t column, uint32_t argb, int32_t alpha);
void FE_SetCellBackground(int32_t slot, int32_t row, int32_t column, uint32_t argb, int32_t alpha);
void FE_ResetGridBackground(int32_t slot);
void FE_ResetCellBackground(int32_t slot, int32_t row, int32_t column);

void FEELEM_SetGridTextColour(FeElement* element, uint32_t text, uint32_t shadow);
void FE_SetGridTextColour(int32_t slot, uint32_t text, uint32_t shadow);
void FEELEM_SetRowTextColour(FeElement* element, int32_t row, uint32_t text, uint32_t shadow);
void FE_SetRowTextColour(int32_t slot, int32_t row, uint32_t text, uint32_t shadow);
void FEELEM_SetColumnTextColour(FeElement* element, int32_t column, uint32_t text, uint32_t shadow);
void FEELEM_SetCellTextColour(FeElement* element, int32_t row, int32_t column, uint32_t text,
                              uint32_t shadow);
void FE_SetCellTextColour(int32_t slot, int32_t row, int32_t column, uint32_t text, uint32_t shadow);
void FEELEM_ResetGridTextColour(FeElement* element);
void FE_ResetGridTextColour(int32_t slot);
void FEELEM_ResetCellTextColour(FeElement* element, int32_t row, int32_t column);
void FE_ResetCellTextColour(int32_t slot, int32_t row, int32_t column);
void FE_SetGridBorders(int32_t slot);

void FEELEM_SetColumnWidth(FeElement* element, int32_t column, int32_t width);
void FE_SetColumnWidth(int32_t slot, int32_t column, int32_t width);
void FEELEM_AutoSizeColumns(FeElement* element);
void FEELEM_ApplyGridStyle(FeElement* element);
// Every data grid of the current layout gets its layout's style.
void FE_ApplyAllGridStyles();
void FE_ApplyGridStyle(int32_t slot);
void FEELEM_LayoutGrid(FeElement* element);
void FE_LayoutGrid(int32_t slot);
void FEELEM_DrawGrid(FeElement* element);
