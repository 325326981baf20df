#pragma once
// TRecalcGuard: keeps recalculation cascades finite. Windows and modules
// that recompute a result table when one of their sources changed
// ("DATACHANGED") announce the change of their own table in turn; two of
// them that feed each other would recompute one another without end. Each
// recomputation runs inside a guard for the table it refills: a second
// guard for the same table while the first is alive is refused, so the
// cascade stops at the second visit.
//
// The guard is keyed by the dataset's serial (TDataSet::SerialId), and all
// broadcasts run in the GUI thread, so a plain process-wide set suffices.

class TDataSet;

class TRecalcGuard {
public:
    explicit TRecalcGuard(const TDataSet& dataSet);
    ~TRecalcGuard();
    TRecalcGuard(const TRecalcGuard&) = delete;
    TRecalcGuard& operator=(const TRecalcGuard&) = delete;

    // False when the dataset was already being recomputed: the caller
    // leaves it as it stands.
    bool Entered() const { return m_entered; }
    explicit operator bool() const { return m_entered; }

    // Whether a recomputation of that dataset is under way.
    static bool Active(const TDataSet& dataSet);

private:
    int m_serial;
    bool m_entered;
};
