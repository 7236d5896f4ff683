#pragma once
// Deliberately simple models of both programs: whole texts in, printed text out, every lookup a
// walk over a list from its head. Slow, short and easy to check by eye, they guard the fast
// indexes of the real stages.
#include <string>

namespace oracle {

std::string oracle_refaudit(const std::string& media, const std::string& txt,
                            const std::string& config, const std::string& saved,
                            const std::string& config_path, bool compact);

std::string oracle_tintaudit(const std::string& pal, const std::string& dir1,
                             const std::string& pals);

} // namespace oracle
