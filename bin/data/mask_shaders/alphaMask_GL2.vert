#version 120
// Passes the layer's texture coordinates through; the mask uses the same ones.
void main() {
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
