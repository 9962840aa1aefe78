/*
 * Names the scene on show by the run-time type of its first Layer child: shownSceneName picks the
 * node and className turns its type into a readable name.
 */
#include "engine/platform/scene_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/transitions.h"

namespace eng {

std::string className(const Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails the mangled name stands in.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

std::string shownSceneName() {
    Scene* shown = Director::getInstance()->getRunningScene();
    // With no running scene the cast gives null too, and the test below returns empty.
    if (auto* tr = dynamic_cast<TransitionScene*>(shown)) shown = tr->incoming().get();
    if (!shown) return {};
    for (const auto& child : shown->getChildren())
        if (dynamic_cast<const Layer*>(child.get())) return className(*child);
    return {};
}

}  // namespace eng
