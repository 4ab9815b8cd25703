#pragma once

#include "model/Date.h"

#include <QStringView>

// "20180131120000.000[-5:EST]" as a day number and time of day; the zone is
// ignored. Missing or non-numeric parts count as 0; 0 when the result is no
// valid date and time.
TDate OFXDateOf(QStringView text);
