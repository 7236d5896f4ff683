#pragma once
// Runs the palette audit and the reference audit of the two programs' cores on listings held in
// memory: the palette audit once per archive, its output saved for the reference audit of each
// config, exactly as the two programs would run on the same files.
#include "found.h"
#include "listings.h"
#include "output.h"

#include <string>
#include <string_view>

namespace ztd_audit {

// Whether a core ran out of memory; it has then written its own memory message.
enum class CoreFailure { None, OutOfMemory };

// The palette audit of the listings; what it prints goes to `saved`, its findings to `found`.
CoreFailure run_palette_audit(const Listings& listings, std::string& saved,
                              std::vector<Found>& found);

// The reference audit of one config, named `config_name` (its internal name comes from it),
// with the saved palette audit; its findings go to `sink`, the rest of what it prints (the
// totals of a compact run, a memory message) to `out`.
CoreFailure run_reference_audit(const Listings& listings, std::string_view saved,
                                std::string_view config_name, std::string_view config, bool compact,
                                common::Output& out, findings::Sink sink);

} // namespace ztd_audit
