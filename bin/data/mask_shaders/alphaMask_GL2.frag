#version 120
// The layer seen through its mask. Layer pixels hold premultiplied colour, so scaling all four
// components by the mask's coverage (its red component) keeps them premultiplied; the
// composite is blended with (ONE, ONE_MINUS_SRC_ALPHA).
uniform sampler2D tex0;
uniform sampler2D maskTex;

void main() {
    vec2 uv = gl_TexCoord[0].st;
    float coverage = texture2D(maskTex, uv).r;
    gl_FragColor = texture2D(tex0, uv) * coverage;
}
