// The texts the searches show and log, in one place so the core, the window and
// tavik-cli say the same thing.
#pragma once

#include <QString>

namespace tavik {

inline const QString kSearchAbortedWarning = QStringLiteral("WARNING: Search aborted by user.");
inline const QString kConjunctiveSearchError = QStringLiteral("ERROR: during conjunctive search.");
inline const QString kDisjunctiveSearchError = QStringLiteral("ERROR: During disjunctive search.");
inline const QString kPhraseSearchError = QStringLiteral("ERROR: During phrase search.");
inline const QString kFieldLookupFailed =
    QStringLiteral("Failed to lookup db field record. May have changed since last date of indexing.");

inline const QString kSearchPromptTitle = QStringLiteral("Tavik");
inline const QString kThesaurusWithPhrase =
    QStringLiteral("Can not use Thesaurus option with Phrase search.\r\nAborting search.");
inline const QString kNoValidSearchWords =
    QStringLiteral("No valid search words entered.\r\nSearch will be aborted.");
inline const QString kThesaurusOpenFailed =
    QStringLiteral("Failed to open Thesaurus db.\r\nOption is not available");
inline const QString kInvalidMaxResults =
    QStringLiteral("Invalid value for maximum number of results to retrieve.");

inline const QString kInitiatingSearch = QStringLiteral("Initiating user search query.");
inline const QString kNoRecordsRetrieved = QStringLiteral("Completed search query. No records retrieved.");
inline const QString kSaveQueryFailed = QStringLiteral("WARNING: Failed to save query to personal db.");

// "Completed search query. " + the count with its leading blank + " records retrieved."
QString RecordsRetrievedMessage(qsizetype count);

}  // namespace tavik
