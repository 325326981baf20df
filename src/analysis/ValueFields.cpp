/*
 * Collects, in field order, the names of a dataset's numeric and date-time fields; an empty field
 * slot is skipped.
 */
#include "analysis/ValueFields.h"

#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/Fields.h"

QStringList ValueFieldNames(const TDataSet& dataSet)
{
    QStringList names;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField* field = dataSet.Fields(i);
        if (field && (IsNumericType(field->DataType()) || IsDateTimeType(field->DataType())))
            names << field->FieldName();
    }
    return names;
}
