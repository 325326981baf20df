#pragma once
// Whether a dataset is running its BeforeClose handlers: a setting changed
// there (RequestLive) applies to the next open instead of closing the
// dataset a second time from inside its own close.

class TDataSet;

namespace dbengine {
bool RunningBeforeClose(const TDataSet* dataSet);
} // namespace dbengine
