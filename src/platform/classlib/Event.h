#pragma once
// TEvent: a single-handler event property (OnClick, AfterScroll ...). A
// handler bound from a stored stream keeps its name so that it is written
// back; a handler assigned in code has no name and is not stored.

#include <QString>
#include <functional>

template <class... Args>
class TEvent {
public:
    using Handler = std::function<void(Args...)>;

    TEvent() = default;

    // Assigning a function in code: not stored in streams.
    TEvent& operator=(Handler handler)
    {
        m_handler = std::move(handler);
        m_name.clear();
        return *this;
    }
    void bind(const QString& name, Handler handler)
    {
        m_handler = std::move(handler);
        m_name = name;
    }
    void clear()
    {
        m_handler = nullptr;
        m_name.clear();
    }

    bool assigned() const { return bool(m_handler); }
    explicit operator bool() const { return assigned(); }
    const QString& handlerName() const { return m_name; }
    const Handler& handler() const { return m_handler; }

    // Calls the handler when one is assigned.
    void operator()(Args... args) const
    {
        if (m_handler)
            m_handler(args...);
    }

private:
    Handler m_handler;
    QString m_name;
};
