#pragma once

#include <functional>

class TParsedTransaction;
class TParsedCategory;

// How a reader hands its results to the main window.

// loadmode 0: reading begins (progress 0); 1: progress is the count of items
// handled so far, and returning false asks the reader to stop; 2: reading has
// ended (progress 0), also after a failure.
using TLoadCallback = std::function<bool(int loadmode, int progress)>;

// One finished transaction; from then on the receiver holds it.
using TImportItemCallback = std::function<void(TParsedTransaction *)>;

// One entry of a QIF category list; the receiver holds it.
using TImportCategoryItemCallback = std::function<void(TParsedCategory *)>;

// One memorized transaction of a QIF file.
using TImportMemorizedItemCallback = std::function<void(TParsedTransaction *)>;

// The reader starts over; the receiver drops what it received from this reading.
using TImportResetCallback = std::function<void()>;
