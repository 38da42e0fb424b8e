#pragma once

#include "data/json_value.h"

#include <nlohmann/json.hpp>
#include <string>

namespace veyra::test {

// A raw by-scope question that normalises: single choice, options "是"/"否", answer A.
inline Json rawQuestion(int id, const std::string& stem) {
    return {{"id", id},
            {"question_type", 1},
            {"question_text", stem},
            {"options_list", Json::array({"是", "否"})},
            {"correct_answer", "A"}};
}

} // namespace veyra::test
