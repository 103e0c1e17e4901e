/*
 * Keeps vertices together with a version that is bumped on each change. Drawing submits a Mesh
 * primitive holding the current style, the transform and a pointer to this mesh.
 */
#include "ofVboMesh.h"

#include "ofGraphics.h"
#include "ofGraphicsState.h"

void ofVboMesh::addVertex(const glm::vec3& vertex) {
    vertices.push_back(vertex);
    ++version;
}

void ofVboMesh::clear() {
    vertices.clear();
    ++version;
}

void ofVboMesh::draw() const {
    ofPrimitive p;
    p.kind = ofPrimitiveKind::Mesh;
    p.color = ofGetStyle().color;
    p.lineWidth = ofGetStyle().lineWidth;
    p.filled = ofGetStyle().filled;
    p.matrix = ofGetCurrentMatrix();
    p.mesh = this;
    ofSubmitPrimitive(std::move(p));
}
