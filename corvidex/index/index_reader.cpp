#include "index/index_reader.h"

CIndexReader::CIndexReader(const CEstraierApi& api, const char* path) : m_api(api) {
  if (!path) {
    m_errorCode = kEstErrorInvalid;
    return;
  }
  m_db = m_api.est_db_open(path, kOpenMode, &m_errorCode);
  if (m_db) {
    m_errorCode = kEstErrorNone;
  } else if (m_errorCode == kEstErrorNone) {
    m_errorCode = kEstErrorMisc;  // a failure must not read as success
  }
}

const char* CIndexReader::ErrorText() const {
  const char* text = m_api.est_err_msg(m_errorCode);
  return text ? text : "unknown error";
}

void CIndexReader::Close() {
  if (!m_db) return;
  int errorCode = 0;
  ESTDB* const db = m_db;
  m_db = nullptr;  // the library releases the handle whatever it reports
  m_api.est_db_close(db, &errorCode);
}
