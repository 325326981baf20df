#pragma once
// The link of a detail dataset to its master's data source: the detail is
// opened again whenever the master moves to another record or reopens.

#include "platform/dbengine/DataSource.h"

#include <functional>

class TMasterLink : public TDataLink {
public:
    explicit TMasterLink(std::function<void()> masterChanged) : m_masterChanged(std::move(masterChanged)) {}

    bool IsDetailLink() const override { return true; }
    void ActiveChanged() override { fire(); }
    void DataSetChanged() override { fire(); }
    void DataSetScrolled(int) override { fire(); }
    void RecordChanged(TField* field) override
    {
        if (field == nullptr)
            fire();
    }

private:
    void fire()
    {
        if (Editing() || m_busy)
            return;
        m_busy = true;
        try {
            m_masterChanged();
        } catch (...) {
            m_busy = false;
            throw;
        }
        m_busy = false;
    }
    std::function<void()> m_masterChanged;
    bool m_busy = false;
};
