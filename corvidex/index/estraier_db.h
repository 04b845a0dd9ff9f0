// The index database object: the bound full-text library and the one database that a job works on.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "index/conversation_link_table.h"
#include "index/estraier_api.h"
#include "index/informer_observer.h"
#include "mail/attached_files.h"

// The attribute of our own that holds what a document was made from, when re-indexing skips unchanged messages.
inline constexpr const char* kSourceStampAttribute = "cvdx-source";

// Owns the bound library table and the handle of the open database. Construction loads and binds the library once
// (the outcome is IsLoaded()); destruction closes a database still open, then frees the libraries. Every other
// operation may be called only when IsLoaded() is true. The database is closed until Open succeeds; the operations
// that act on it do nothing (or return 0) while it is closed.
class CEstraierDb {
 public:
  CEstraierDb() : CEstraierDb(CModuleLoader::System()) {}
  // Loads the libraries with another loader (tests).
  explicit CEstraierDb(const CModuleLoader& loader);
  ~CEstraierDb();
  CEstraierDb(const CEstraierDb&) = delete;
  CEstraierDb& operator=(const CEstraierDb&) = delete;

  // True only if the full-text library and its run-time library were loaded and all 154 names were found.
  bool IsLoaded() const { return m_loaded; }
  bool IsOpen() const { return m_db != nullptr; }

  // Where a writer keeps what finding a conversation jumps through: the library's attribute indexes (added once;
  // the library builds them from the documents already stored), or the link table in the database's folder
  // (index/conversation_link_table.h), which costs a put almost nothing where an attribute index of ids in no order
  // grows dear with the database. The table is for the index; the recent-mail database stays small.
  enum class LinkStore { kAttributeIndexes, kLinkTable };
  // Whether documents put from now on carry what their conversation needs (Corvidex.conf's conversations=on,
  // index/conversation_attributes.h), and where a database opened as a writer keeps their links. Off: the documents
  // are as they always were.
  void KeepConversationLinks(bool on, LinkStore store = LinkStore::kAttributeIndexes) {
    m_conversationLinks = on;
    m_linkStore = store;
  }
  bool KeepsConversationLinks() const { return m_conversationLinks; }
  LinkStore ConversationLinkStore() const { return m_linkStore; }
  // Whether the open writer files its documents' links in the link table.
  bool FilesLinksInTable() const { return m_linkJournal != nullptr; }
  // Files the links of document id (one merged in from another database) in the link table, when it is kept.
  void FileLinksOf(int id);

  // Opens the database directory path (system code page) as a creating writer with large-database tuning, and,
  // if that fails for another reason than a lock or a damaged database, once more as a plain writer. Neither open
  // waits for a lock that another process holds: it fails at once instead (ESTDBLCKNB). True when the database is
  // open (also when it already was); on failure LastErrorCode() tells why. An open database's index cache is
  // bounded (est_db_set_cache_size, 32 MiB), so that a job's memory does not grow with the index.
  bool Open(const char* path);
  // Opens the database directory path as a reader that does not wait for a lock (CIndexReader::kOpenMode): other
  // readers may search it meanwhile, no writer can change it, and a process that dies holding it leaves it sound.
  bool OpenReader(const char* path);
  // The library's error code of the last Open, Repair or Close; 0 when it succeeded.
  int LastErrorCode() const { return m_errorCode; }
  // Repairs the database directory path, which a killed writer left unusable (est_db_repair); only while closed.
  // True when the library repaired it; on failure LastErrorCode() tells why.
  bool Repair(const char* path);
  // Closes the database; it is closed afterwards whatever the library reports. True when it was closed already
  // or the library closed it without error.
  bool Close();

  // The library's own text for an error code; never null.
  const char* ErrorText(int errorCode) const;
  // The error code of the open database's last failure (est_db_error); 0 while closed.
  int ErrorCode();
  // True when the open database has met a fatal error (est_db_fatal): nothing more can be stored in it.
  bool IsFatal();

  // Routes the library's "flushing..." and "closing..." stages to observer (not owned; may be null) and, if the
  // database is open, installs the callback on it. Every Open needs a new call to install it again.
  void SetInformer(IInformerObserver* observer);

  // What became of a message given to PutMessage.
  enum class PutResult {
    kStored,   // the library stored its document
    kSkipped,  // nothing to store: no body, no document from the library, or the database is closed (the
               // document is built and discarded)
    kRefused,  // the library refused this document, and the database is sound: the next message may be stored
    kFailed,   // the database failed (a fatal error, or a put that failed with a database or I/O error): nothing
               // more can be stored
  };
  // Stores one message as a document: path and text are UTF-8 and NUL-terminated; text is borrowed for the call.
  // A message without a body (no empty line ends its header block) is skipped. When stamp is not null the document
  // also gets the attribute kSourceStampAttribute with that value (what the document was made from, for
  // re-indexing only what changed).
  PutResult PutMessage(const char* path, const char* text, const char* stamp = nullptr);
  // Stores one message as a decoded document (Corvidex.conf's decode=mime): raw is the message exactly as the mail
  // client returned it, before any code page conversion; path is UTF-8. The attributes are those of PutMessage with
  // the header values decoded, "@size" is the length of raw in bytes; the text is the message's readable text and
  // the hidden texts are the subject's and those the reader found (embedded subjects, file names). What the reader
  // noticed goes to the diagnostic log, after the path. Returns as PutMessage does, and takes stamp as it does.
  // files: how to read the attached files into the document (null: their names alone, as hidden texts); the texts
  // of those that have any follow the message's text (AddAttachedFiles).
  PutResult PutDecodedMessage(const char* path, std::string_view raw, const char* stamp = nullptr,
                              const AttachmentReading* files = nullptr);
  // The value of kSourceStampAttribute of the document of the message at path (UTF-8), found by its URI; empty
  // when there is no such document, it has no stamp, or the database is closed.
  std::string StoredSourceStamp(const char* path);
  // Removes the document of the message at path (UTF-8), if there is one: only a document that holds that URI, never
  // another message's that a stuck URI maps to.
  void RemoveMessage(const char* path);
  // True when the URI of the message at path (UTF-8) is stuck: the library maps it to an id that holds no document,
  // or whose document has another URI. A write that the library could not finish (a full disk) leaves that behind,
  // its repair keeps it, and every later put of that URI fails; only a database made anew is rid of it.
  bool IsUriStuck(const char* path);
  // The "@uri" of document id; empty when there is no such document (and while closed).
  std::string UriOfDocument(int id);
  // The library's error code of the last put that did not store its document (0 after a stored one).
  int LastPutErrorCode() const { return m_putErrorCode; }

  // Copying documents as they are, for a database made anew. BeginIteration starts a walk over the stored
  // documents (est_db_iter_init); NextDocumentId gives the next one's id, 0 at the end, -1 when the walk failed.
  // The walk goes in the byte order of the URIs, not of the ids; it may give the id of a URI left without a
  // document (DocumentDraft then gives nothing).
  bool BeginIteration();
  int NextDocumentId();
  // The document id in the library's draft form (est_doc_dump_draft: its attributes, texts and hidden texts) less
  // its "@id", which the database that stores it gives anew. Empty when there is no such document; ErrorCode()
  // then tells a missing document (kEstErrorNoItem) from a failing database.
  std::string DocumentDraft(int id);
  // Puts the document of a draft made by DocumentDraft; returns as PutMessage does.
  PutResult PutDraft(const std::string& draft);
  // Whether the message at path (UTF-8) has a document (one lookup of its URI); false while closed.
  bool HasMessage(const char* path);

  // Ids of the documents whose URI begins, ignoring case, with "cvdx:" followed by folder (UTF-8); no separator is
  // added, so "Inbox" also finds "inbox2" and "INBOX\sub". *count receives the number of ids. The array is
  // released with FreeMemory. An empty folder would match every document, so it is refused: the result is null
  // and *count is 0 (callers treat an empty prefix as "nothing to search"). Null and 0 also while closed.
  int* SearchFolder(const char* folder, int* count);
  // The "@uri" of document id, released with FreeMemory; null when the document is gone or has no readable
  // "@uri" (callers skip such ids), and null while closed.
  char* GetDocUri(int id);
  // Releases what SearchFolder or GetDocUri returned, with the library's own free. Null is allowed.
  void FreeMemory(void* memory);
  // Removes document id; unknown ids are ignored. With cleanWords (ESTODCLEAN) the library also drops its words
  // from the index at the next flush; without, they stay until an optimisation (searches may give the id, whose
  // "@uri" then reads null, as callers expect) and the close has no words of it to flush.
  void RemoveDoc(int id, bool cleanWords = true);
  // The id of the document whose URI is uri; 0 when there is none (and while closed).
  int IdOfUri(const char* uri);
  // Merges the database in folder path (system code page), which no writer may hold, into this one, a writer
  // (est_db_merge): its documents become this one's, found by readers after the next flush. True on success.
  bool Merge(const char* path);
  // Writes all cached index words out. True when the library did (and while closed).
  bool Flush();
  int GetDocNum();
  int GetWordNum();

  // The bound table, for callers that need an entry point this object does not wrap (tests read documents back).
  const CEstraierApi& Api() const { return *m_table; }
  // The loader this object loaded the libraries with: a second database object loads the same ones with it.
  const CModuleLoader& Loader() const { return *m_api.loader; }

 private:
  static void ESTRAIER_CALL InformerProc(const char* message, void* opaque);
  // Puts a finished document (kSkipped while closed) and tells a refused document from a failed database.
  PutResult PutDocument(ESTDOC* document);
  // Opening a writer that keeps the link table: the table of the folder when the database says it keeps one and it
  // is sound, else one made of the documents stored (the census). False when it could not be made: the attribute
  // indexes are used instead.
  bool OpenLinkTable(const std::string& folder);
  // Sorts the journal into the table before the close lets readers in.
  void CommitLinkTable();
  void FileLinks(int id, ESTDOC* document);

  IInformerObserver* m_informer = nullptr;
  CEstraierApi m_api;
  bool m_loaded = false;
  CEstraierApi* m_table = &m_api;
  int m_errorCode = 0;     // out-parameter storage of open, repair and close
  int m_putErrorCode = 0;  // est_db_error right after the last put that failed
  bool m_conversationLinks = false;
  LinkStore m_linkStore = LinkStore::kAttributeIndexes;
  std::string m_folder;                         // of the open database
  std::unique_ptr<CLinkJournal> m_linkJournal;  // while an open writer files links in the table
  ESTDB* m_db = nullptr;
};
