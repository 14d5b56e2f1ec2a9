// A helper's place among those its user may have waiting at once
// (HelperPlaceName, helper/helper_start.h).
#pragma once

#include "helper/helper_start.h"

// Takes a free place for work, held until this process ends; false when
// every place is held by a running helper. A place whose mutex cannot be
// made or opened (another user took its name first) counts as taken; a run
// that cannot learn its user's SID takes no place and is not limited.
bool TakeHelperPlace(HelperWork work);
