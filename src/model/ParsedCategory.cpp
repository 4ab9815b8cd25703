/*
 * Supplies the out-of-line body of the virtual destructor.
 */
#include "model/ParsedCategory.h"

TParsedCategory::~TParsedCategory() = default;
