// What is built beside the stand-in library: est-dump, which lists a database's documents, and the variant library
// without est_vector_cosine.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "exports.h"
#include "scratch_folder.h"
#include "standin_test_support.h"

namespace {

using namespace standin_test;

// The whole output of est-dump is compared byte for byte. The second document is built by hand
// because it needs hidden text and two text lines. In the dump, each document's attributes come
// out in name order.
TEST(EstraierStandinTools, EstDumpListsEveryDocument) {
  ScratchFolder scratch("dump");
  const std::string path = scratch.path() + "/index";
  {
    // The handle closes at the end of this scope, so est-dump reads a database that no writer
    // holds open.
    DbPtr db = Open(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(Put(db.get(), "cvdx:受信箱:1", "本文です", "件名"));
    DocPtr doc(est_doc_new());
    est_doc_add_attr(doc.get(), "@uri", "cvdx:受信箱:2");
    est_doc_add_hidden_text(doc.get(), "隠し");
    est_doc_add_text(doc.get(), "line one");
    est_doc_add_text(doc.get(), "line two");
    ASSERT_TRUE(est_db_put_doc(db.get(), doc.get(), ESTPDCLEAN));
    est_db_flush(db.get(), -1);
  }
  // The path is quoted because popen runs the command through the shell.
  FILE* pipe = popen((std::string(MAILINDEX_BIN_DIR) + "/est-dump '" + path + "'").c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose gives the tool's exit status, and zero means est-dump succeeded.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(output,
            "# database: " + path +
                "\n# documents: 2\n# words: 7\n"
                "\n[document 1]\n@digest=997906631b60502b313593db7c4be813\n@id=1\n@title=件名\n@uri=cvdx:受信箱:1\n"
                "text: 本文です\n"
                "\n[document 2]\n@digest=000ba88a223b613df597ccb88a5fde49\n@id=2\n@uri=cvdx:受信箱:2\nhidden: 隠し\n"
                "text: line one\ntext: line two\n");
}

TEST(EstraierStandinTools, VariantLacksOnlyVectorCosine) {
  // RTLD_LOCAL keeps the variant's symbols private to this handle, so dlsym looks them up in that
  // library and not in the one the tests link.
  void* variant = dlopen(MAILINDEX_BIN_DIR "/novector/libestraier.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(variant, nullptr) << dlerror();
  EXPECT_EQ(dlsym(variant, "est_vector_cosine"), nullptr);
  EXPECT_NE(dlsym(variant, "est_vector_set_target"), nullptr);
  EXPECT_NE(dlsym(variant, "est_db_open"), nullptr);
  dlclose(variant);
}

}  // namespace
