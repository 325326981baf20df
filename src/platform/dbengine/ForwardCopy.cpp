/*
 * Opens a forward-only twin of a query over its session, database and SQL, or gives nullptr when
 * the query's own settings would change its records.
 */
#include "platform/dbengine/ForwardCopy.h"

#include "platform/dbengine/Query.h"

std::unique_ptr<TQuery> OpenForwardCopy(TQuery& query)
{
    // An open query whose fields are not the default ones, or a closed query that already holds
    // fields, has fields of its own.
    const bool ownFields = query.Active() ? !query.DefaultFields() : query.FieldCount() > 0;
    if (query.ClassName() != QLatin1String("TQuery") || ownFields || query.Filtered() || query.ParamCount() > 0
        || query.OnCalcFields.assigned() || query.OnFilterRecord.assigned() || query.UpdatesPending()
        || query.SQL()->Text().trimmed().isEmpty())
        return nullptr;
    auto copy = std::make_unique<TQuery>();
    copy->SetSessionName(query.SessionName());
    copy->SetDatabaseName(query.DatabaseName());
    copy->SQL()->SetText(query.SQL()->Text());
    copy->SetForwardOnly(true);
    copy->Open();
    return copy;
}
