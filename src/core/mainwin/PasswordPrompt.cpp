#include "core/mainwin/PasswordPrompt.h"

#include "core/MessRes.h"
#include "platform/classlib/UiService.h"

std::optional<QString> AskProjectPassword()
{
    return UiService().passwordBox(Msg::TitleSecurityControl, Msg::PromptInsertPassword);
}
