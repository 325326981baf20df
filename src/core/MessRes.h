/*
 * Holds the main program's user-visible texts as named QString constants in namespace Msg, grouped
 * by the part of the program that shows them. Each text is an inline variable, so every
 * translation unit that includes this header shares one object per name and no separate definition
 * is needed. all() is only declared here. Some texts carry a %1 placeholder in QString::arg form,
 * and others begin or end with a space or separator because further parts are joined onto them.
 */
#pragma once
// The program's message texts: messages, prompts, dialog titles and the
// captions of folders that the main program shows, exactly as the user sees
// them (the spelling is the program's own and is matched by code that finds
// tree nodes by their text, so it must not be corrected here). The
// data-access texts live with the data-access layer.
//
// A message built from parts (" has been modified!" after a name, a prefix
// before an error's message) is assembled by its caller.

#include <QString>
#include <QStringList>

namespace Msg {

// --- Captions of the project tree's folders and of the default project ---
inline const QString FolderDataBases = QStringLiteral("DataBases");
inline const QString FolderDataForms = QStringLiteral("Data Forms");
// The caption is an abbreviation; the full wording is in HintAnalysisModulesList.
inline const QString FolderAnalysisModules = QStringLiteral("Analysis Mod.");
inline const QString FolderReports = QStringLiteral("Reports");
inline const QString FolderBatches = QStringLiteral("Batches");
inline const QString FolderSchemes = QStringLiteral("Schemes");
// The constant's name and its text differ. Code refers to the name, while the tree shows and
// compares the text.
inline const QString FolderExternModules = QStringLiteral("Estern Mod.");
inline const QString FolderTables = QStringLiteral("Tables");
inline const QString FolderQueries = QStringLiteral("Queries");
inline const QString FolderSQLScripts = QStringLiteral("SQL Scripts");
// This is the caption of the default project, as opposed to a folder caption.
inline const QString ProjectNoName = QStringLiteral("NoName");

// --- Hints of the project tree's folders ---
inline const QString HintDataBasesFolder = QStringLiteral("DataBases Folder");
inline const QString HintDataFormsList = QStringLiteral("Data Forms List");
inline const QString HintAnalysisModulesList = QStringLiteral("Analysis Modules List");
inline const QString HintReportsList = QStringLiteral("Reports List");
inline const QString HintBatchProceduresList = QStringLiteral("Batch Procedures List");
inline const QString HintWindowsSchemesList = QStringLiteral("Windows Schemes List");
inline const QString HintTableModulesList = QStringLiteral("Table exploring Modules List");
inline const QString HintQueryModulesList = QStringLiteral("Query exploring Modules List");
inline const QString HintSQLScriptsList = QStringLiteral("SQL Scripts List");

// --- Groups of a dataset window's filter tree (found again by these texts) ---
inline const QString FilterAllRecords = QStringLiteral("All the Records");
// It has the same first word as FolderExternModules, but the two are separate constants, so
// changing one leaves the other as it is.
inline const QString FilterExternFilters = QStringLiteral("Estern Filters");
inline const QString FilterPersonalFilters = QStringLiteral("Personal Filters");

// --- Groups of the relation tree (beside FolderTables) ---
inline const QString RelationPrimaries = QStringLiteral("Primaries");
// These four group captions sit in the same relation tree as FolderTables, so none of them should
// take that caption's text.
inline const QString RelationSecondaries = QStringLiteral("Secondaries");
inline const QString RelationOthers = QStringLiteral("Others");
inline const QString RelationDetails = QStringLiteral("Details");
inline const QString RelationLinks = QStringLiteral("Links");

// --- Project security ---
inline const QString TitleSecurityControl = QStringLiteral("Security Control...");
inline const QString PromptInsertPassword = QStringLiteral("Insert Password");
// The exclamation mark is part of the text, so code that compares against it needs it too.
inline const QString PasswordWrong = QStringLiteral("The password is wrong!");

// --- Project and layout files ---
inline const QString ProjectDamaged = QStringLiteral("The project file is damaged.");
// %1: the layout file.
inline const QString LayoutDamaged =
    QStringLiteral("The layout file \"%1\" is damaged: the windows it did not describe open with their first layout.");
// %1: the file.
inline const QString WriteCutShort =
    QStringLiteral("Unable to write the file \"%1\": the disk is full or the write was cut short.");

// --- Main window: projects, databases and errors ---
inline const QString TitleNewProject = QStringLiteral("New Project...");
inline const QString FileNotFound = QStringLiteral("???");
// It begins with a space because it follows a name directly: "Report1" followed by this text reads
// "Report1 has been modified!".
inline const QString HasBeenModified = QStringLiteral(" has been modified!");
inline const QString SaveTheModify = QStringLiteral("Save the modify?");
inline const QString WarningProjectVersion = QStringLiteral("WARNING! The Project has been created with a different version of the Program!");
inline const QString WarningProjectLanguage = QStringLiteral("WARNING! The Project has been created with a language that differ from the Program Language!");
// It ends with ": " so that the cause can follow, as in "Unable to connect to the Database: "
// followed by the driver's message.
inline const QString UnableToConnectDatabase = QStringLiteral("Unable to connect to the Database: ");
// Like UnableToConnectDatabase, it is a prefix that takes the error's own message after the colon
// and space.
inline const QString UnexpectedError = QStringLiteral("Unexpected Error: ");

// --- Project objects: editors, openers and tree commands ---
inline const QString TitleNewObject = QStringLiteral("New Object...");
inline const QString TitleRenameObject = QStringLiteral("Rename Object...");
// The trailing space separates the title from the database name that follows it.
inline const QString TitleModifyDatabase = QStringLiteral("Modify Database ");
// Like TitleModifyDatabase, it ends with a space for the table name that follows.
inline const QString TitleModifyTable = QStringLiteral("Modify Table ");
inline const QString UnableToOpenObject = QStringLiteral("Unable to open the Object");
inline const QString UnableToCreateObject = QStringLiteral("Unable to create the Object");
inline const QString UnableToModifyObject = QStringLiteral("Unable to modify the Object");
inline const QString AskDeleteAllObjects = QStringLiteral("Do You want to Delete all the objects in the folder?");
inline const QString AskExecuteSQL = QStringLiteral("Do You want to execute the SQL Operation?");
// It ends with a space so that the SQL error text follows it directly.
inline const QString SQLErrorPrefix = QStringLiteral("ERROR! ");
inline const QString SchemeSaved = QStringLiteral("The Scheme has been saved!");
inline const QString ExternModuleNotFound = QStringLiteral("Extern module not found!");
inline const QString TitleDefaultLogIn = QStringLiteral("Default LogIn");

// --- Grid customizing, conversions and the record form ---
inline const QString TitleCustomize = QStringLiteral("Customize");
inline const QString NewColumn = QStringLiteral("New Column");
inline const QString ColumnNamePlaceholder = QStringLiteral("*Column Name*");
inline const QString ColorWhite = QStringLiteral("White");
inline const QString ColorBlack = QStringLiteral("Black");
inline const QString FuncReplaceWith = QStringLiteral("Replace with");
inline const QString FuncStringOnHead = QStringLiteral("String on head");
inline const QString FuncStringOnTail = QStringLiteral("Stringa in coda");
inline const QString FuncMultiplyFor = QStringLiteral("Multiply for");
inline const QString FuncDivideFor = QStringLiteral("Divide for");
inline const QString FuncAdd = QStringLiteral("Add");
inline const QString FuncSubtract = QStringLiteral("Subtract");
// The percent sign is not followed by a digit, so it is not a QString::arg placeholder and shows
// as it stands.
inline const QString FuncPercentOf = QStringLiteral("% of");
inline const QString WordDay = QStringLiteral("day");
inline const QString WordHours = QStringLiteral("hours");
inline const QString TitleViewRecord = QStringLiteral("Visualizza Record");

// --- Dataset windows: filters, live editing, parameters, attachments ---
inline const QString WarningRecursiveFilters = QStringLiteral("WARNING!! Is impossible to apply recursive filters!");
inline const QString DataEditingNotAvailable = QStringLiteral("Data editing is not available!");
inline const QString UnableToCommit = QStringLiteral("Unable to commit the modifies");
inline const QString TitleParametersRequest = QStringLiteral("Parameters Request");
inline const QString PromptValueForField = QStringLiteral("Value for the field ");
inline const QString InvalidQueryName = QStringLiteral("Il Nome della Query non \u00e8 valido!");
inline const QString InvalidFilterName = QStringLiteral("Invalid Filter name!");
inline const QString AttachmentNotFound = QStringLiteral("Attachment non found!");

// --- Analysis windows and designers ---
inline const QString Error = QStringLiteral("Error!");
inline const QString InvalidName = QStringLiteral("Invalid Name!");
inline const QString ObjectNameExists = QStringLiteral("An Object with same name already exists!!");

// --- Export and print ---
inline const QString AskDeleteFilter = QStringLiteral("Do You want to delete selected filter?");
inline const QString UnableToCreateTable = QStringLiteral("Unable to create the Table!");
inline const QString ExcelUnableToOpen = QStringLiteral("Error! Unable to Open Excel!");
inline const QString ExcelNoWorkBook = QStringLiteral("Error! Unable to reach a WorkBook!");
inline const QString ExcelNoWorkSheet = QStringLiteral("Error! Unable to create a new WorkSheet!");

// --- Database tools ---
inline const QString SelectTargetDatabase = QStringLiteral("You must select the target database!");
inline const QString UnableToOpenSourceTable = QStringLiteral("Unable to Open the Source table!");
// It is kept apart from UnableToCreateTable (only the capital C differs), so each place keeps its
// own wording.
inline const QString UnableToCreateTableTool = QStringLiteral("Unable to Create the Table!");
inline const QString UnableToEmptyTargetTable = QStringLiteral("Unable to Empty the Target table!");
inline const QString UnableToOpenTargetTable = QStringLiteral("Unable to Open the Target table!");
// It starts with a closing parenthesis, so it follows text that opened one. For example, "(12"
// then this text then the message gives "(12) - Err: message".
inline const QString ErrorLineSeparator = QStringLiteral(") - Err: ");
inline const QString FieldNameNotValid = QStringLiteral("The field name is not valid!");
inline const QString FieldTypeNotValid = QStringLiteral("The field type is not valid!");
inline const QString DuplicatedFields = QStringLiteral("The List contail duplicated Fields!");
inline const QString SelectTableName = QStringLiteral("You must select the table name!");
inline const QString InvalidFieldName = QStringLiteral("Invalid Field name!");
inline const QString InvalidFieldType = QStringLiteral("Invalid Field type!");
inline const QString TableCreated = QStringLiteral("Table Created succesfully!");
// The leading space separates it from a count placed before it: 42 followed by this text reads "42
// Records".
inline const QString RecordsSuffix = QStringLiteral(" Records");
// This label and the two after it end with ": " so that the table, detail or link name follows on
// the same line.
inline const QString LabelTable = QStringLiteral("Table: ");
inline const QString LabelDetails = QStringLiteral("Details: ");
inline const QString LabelLink = QStringLiteral("Link: ");
inline const QString AliasNameExists = QStringLiteral("An Alias with same name already exists!!");
inline const QString SelectDatabase = QStringLiteral("You must select the Database!");
inline const QString SelectTable = QStringLiteral("You must select the Table!");
inline const QString SelectSearchText = QStringLiteral("You must select the text to search for!");
inline const QString TextNotFound = QStringLiteral("Text not Found!");
// This is the last text, so it is also the last entry that all() returns.
inline const QString SQLNotSelect = QStringLiteral("The SQL text is not a valid data Select!");

// Every text above, in declaration order (for checks that they can all be
// stored and shown).
const QStringList& all();

} // namespace Msg
