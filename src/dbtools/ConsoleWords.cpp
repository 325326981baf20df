/*
 * Holds the two word lists the SQL console hands its editor for colouring. Each list is written as
 * one space-separated literal and split into words.
 */
#include "dbtools/ConsoleWords.h"

// The console's word lists, in the order the editor receives them.

QStringList ConsoleReservedWords()
{
    // Built once, on the first call, as a function-local static; later calls get the list built
    // then. The adjacent literals join into one string, each piece ending in a space, and
    // SkipEmptyParts drops any empty entry that a doubled space would give.
    static const QStringList words = QStringLiteral(
        "active as add asc after ascending all at alter auto and autoddl any avg based between basename "
        "base_name blobedit before buffer begin by cache compiletime cast computed close conditional "
        "character_length connect char_length constraint check containing check_point_len continue "
        "check_point_length count collate create collation cstring column current commit cursor committed "
        "database descending describe db_key descriptor debug disconnect display distinct declare do default "
        "domain delete desc drop echo exception edit execute else exists end exit entry_point extern escape "
        "external event extract fetch foreign file found filter from full for function gdscode grant "
        "generator group gen_id commit_group_wait global group_commit_wait_time goto having help if "
        "input_type immediate insert in inactive index into indicator is init isolation inner isql input join "
        "key lc_messages like lc_type logfile left log_buffer_size length log_buf_size lev level manual merge "
        "max message maximum min maximum_segment minimum max_segment module_name names not new null "
        "num_log_bufs no num_log_buffers noauto octet_length old or of order on outer only output open "
        "output_type option overflow page post_event pagelength pages prepare page_size procedure parameter "
        "protected password primary plan privileges position public quit raw_partitions retain rdb db_key "
        "return read returning_values returns record_version revoke references right release rollback reserv "
        "runtime reserving schema sql segment sqlcode select sqlerror set sqlwarning shadow stability shared "
        "starting shell starts show statement static size statistics snapshot sub_type sum some suspend sort "
        "table translate term terminator translation then trigger to trim transaction uncommitted upper union "
        "user unique using update value values version view variable wait while when with whenever work where "
        "write").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Nothing here sorts the words or removes repeats; they reach the caller in the order the
    // literal gives them.
    return words;
}

QStringList ConsoleTypeWords()
{
    // Split the same way as the reserved words. The console gives this list to its editor as
    // identifiers, not as reserved words, so these words get the Identifier colour.
    static const QStringList words = QStringLiteral(
        "binary blob char character cstring date datetime dec decimal double float image int integer long "
        "natural numeric nchar national real precision singular smallint time timestamp varchar varying word").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The list is built once, like the reserved words, and each call returns that same list.
    return words;
}
