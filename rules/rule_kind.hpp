#pragma once
// The rule that a tool description names, made when the run knows what the
// rule carries (the Length rule's limit, asked in the dialogue).

#include <cstdint>

#include "core/tool_info.hpp"
#include "rules/gap_rule.hpp"
#include "rules/indent_rule.hpp"
#include "rules/length_rule.hpp"

namespace join {

// Calls `use(rule)` with the rule of `kind`; only the Length rule takes `limit`.
template <class Use> void with_rule(RuleKind kind, std::uint16_t limit, Use&& use) {
    switch (kind) {
    case RuleKind::Length:
        use(LengthRule{limit});
        return;
    case RuleKind::Gap:
        use(&gap_rule);
        return;
    case RuleKind::Indent:
        use(&indent_rule);
        return;
    }
}

} // namespace join
