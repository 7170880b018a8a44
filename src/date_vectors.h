// Vector routines over dates.
#ifndef KRONEL_DATE_VECTORS_H
#define KRONEL_DATE_VECTORS_H

#include "date_core.h"
#include "vectors.h"

#endif  // KRONEL_DATE_VECTORS_H
