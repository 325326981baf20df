#pragma once
// The project password question: an input box titled "Security Control..."
// with the prompt "Insert Password" whose typed characters are masked.
// Through a test's UI service it is that service's input box.

#include <QString>
#include <optional>

// The typed password, or nothing on Cancel.
std::optional<QString> AskProjectPassword();
