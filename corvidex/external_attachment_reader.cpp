/*
 * Builds an attachment reader from the current settings, pointing it at the helper beside the
 * plug-in module.
 */
#include "external_attachment_reader.h"

#include <utility>

#include "external/helper_attachment_reader.h"
#include "plugin_module.h"

std::unique_ptr<IExternalAttachmentReader> MakeExternalAttachmentReader(std::function<bool()> yield) {
  ExternalReaderSettings settings = ReadExternalReaderSettings(g_config);  // its problems were logged at the load
  // With both kinds of reading off, no helper is ever started.
  if (!settings.filters && settings.converters.empty()) return nullptr;
  return std::make_unique<CHelperAttachmentReader>(HelperPathBeside(ModuleFilePath(g_module)), std::move(settings),
                                                   std::move(yield));
}
