// The name of the scene on show, as the driver's dump and the page's state give it: the class of the first
// layer of the running scene (the incoming one during a transition); empty when there is none.
#pragma once
#include <string>

namespace eng {

class Node;

std::string shownSceneName();
// A node's class name without its namespace ("TitleScene").
std::string className(const Node& node);

}  // namespace eng
