#include "ofGLShapeFill.h"

#include "ofGLConvexHull.h"

// A rounded rectangle whose radius exceeds half its side folds over itself: not convex, it is
// filled as the fan it always was.
bool ofGLIsConvexOutline(const std::vector<glm::vec2>& points) { return ofGLConvexTurn(points) != 0; }
