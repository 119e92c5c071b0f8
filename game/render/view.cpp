/*
 * Carries points from field space through camera space to screen pixels, and takes a pixel back to
 * the ground. VIEW_Build fills a record with rotation, translation, projection and clip box, and
 * the batch functions then read it without changing it. VIEW_BuildInverse must come after
 * VIEW_Build, because it takes the translation from the finished view, and its record serves
 * VIEW_InverseTransform and VIEW_ScreenToField. All state lives in the records the caller passes.
 */
#include "game/render/view.h"

#include <cmath>
#include <cstdint>

namespace {

// Row i of the rotation times p, plus t_i.
float rowdot(const float* m, int row, const float* p) {
    return m[3 * row] * p[0] + m[3 * row + 1] * p[1] + m[3 * row + 2] * p[2] + m[9 + row];
}

void projection(ViewRecord* view, int32_t width, int32_t height, float offsetX, float offsetY, float fovX,
                float fovY) {
    // Half the screen size over the tangent of the half angle: 640 pixels and a half angle of 45
    // degrees give a focal length of 320, so a ray at 45 degrees lands on the screen edge.
    view->focalX = static_cast<float>(width) / (2.0f * std::tan(fovX));
    view->focalY = static_cast<float>(height) / (2.0f * std::tan(fovY));
    view->centreX = static_cast<float>(width) * 0.5f + offsetX;
    view->centreY = static_cast<float>(height) * 0.5f + offsetY;
}

// Screen position and camera depth of one point.
struct Projected {
    float x, y, depth;
};

Projected project(const ViewRecord* view, const float* p) {
    const float* m = view->transform;
    // Nothing guards against a depth of zero; the division then gives an infinity or not-a-number,
    // which the integer outputs turn into INT32_MIN through VIEW_Truncate.
    const float depth = rowdot(m, 2, p);
    return {rowdot(m, 0, p) * view->focalX / depth + view->centreX,
            rowdot(m, 1, p) * view->focalY / depth + view->centreY, depth};
}

// Behind the camera the projection is mirrored, so are the edge tests.
uint32_t edgecode(const ViewRecord* view, float x, float y, bool behind) {
    uint32_t code = 0;
    // The tests are strict, so a point exactly on an edge counts as inside. With edges 0 and 640,
    // x = 700 in front sets CLIP_RIGHT but behind sets CLIP_LEFT, and x = 300 behind sets both.
    if (!behind) {
        if (x < view->clipLeft) code |= CLIP_LEFT;
        if (x > view->clipRight) code |= CLIP_RIGHT;
        if (y < view->clipTop) code |= CLIP_TOP;
        if (y > view->clipBottom) code |= CLIP_BOTTOM;
    } else {
        if (x > view->clipLeft) code |= CLIP_LEFT;
        if (x < view->clipRight) code |= CLIP_RIGHT;
        if (y > view->clipTop) code |= CLIP_TOP;
        if (y < view->clipBottom) code |= CLIP_BOTTOM;
    }
    return code;
}

// Takes depth already multiplied by depthScale, since nearDepth and farDepth are stored in that
// scale. With a positive near bound, a point behind the camera gets CLIP_NEAR.
uint32_t depthcode(const ViewRecord* view, float scaled) {
    uint32_t code = 0;
    if (scaled < view->nearDepth) code |= CLIP_NEAR;
    if (scaled > view->farDepth) code |= CLIP_FAR;
    return code;
}

}  // namespace

int32_t VIEW_Truncate(float value) {
    // The lower bound is the next float below -2^31, so -2^31 itself still converts, while 2^31
    // does not fit and is refused. The negated test also catches not-a-number, which fails both
    // comparisons; casting such values directly would be undefined.
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void VIEW_Build(ViewRecord* view, float alpha, float beta, float gamma, float eyeX, float eyeY, float eyeZ,
                int32_t width, int32_t height, float offsetX, float offsetY, float fovX, float fovY) {
    const float s1 = std::sin(alpha), c1 = std::cos(alpha);
    const float s2 = std::sin(beta), c2 = std::cos(beta);
    const float s3 = std::sin(gamma), c3 = std::cos(gamma);
    // With all angles zero the rows are (1,0,0), (0,-1,0) and (0,0,1). The middle row is negated
    // because field heights grow upward and screen rows grow downward.
    float* m = view->transform;
    m[0] = c3 * c2;
    m[1] = -s3 * c2;
    m[2] = s2;
    m[3] = -s2 * s1 * c3 - s3 * c1;
    m[4] = s2 * s1 * s3 - c3 * c1;
    m[5] = c2 * s1;
    m[6] = s3 * s1 - s2 * c1 * c3;
    m[7] = s2 * c1 * s3 + c3 * s1;
    m[8] = c2 * c1;
    const float eye[3] = {eyeX, eyeY, eyeZ};
    // Needs the nine rotation values above. The translation is minus the rotated eye, so the eye
    // itself lands on the camera origin: with zero angles and the eye at height 10, t is (0,10,0)
    // and a point at height 10 gets camera y = -10 + 10 = 0.
    for (int i = 0; i < 3; ++i)
        m[9 + i] = -(m[3 * i] * eye[0] + m[3 * i + 1] * eye[1] + m[3 * i + 2] * eye[2]);
    projection(view, width, height, offsetX, offsetY, fovX, fovY);
    // The clip box shifts by the same offsets as the centre, so the two stay aligned.
    VIEW_SetClip(view, offsetX, static_cast<float>(width) + offsetX, offsetY,
                 static_cast<float>(height) + offsetY, VIEW_NEAR, VIEW_FAR);
}

// The angles must be those given to VIEW_Build. The unnamed eye parameters are not needed, because
// the view's translation already holds the rotated eye. Clip and depth fields are not written, so
// this record does not suit the functions that produce clip codes.
void VIEW_BuildInverse(const ViewRecord* view, ViewRecord* inverse, float alpha, float beta, float gamma,
                       float, float, float, int32_t width, int32_t height, float offsetX, float offsetY,
                       float fovX, float fovY) {
    const float sa = std::sin(-alpha), ca = std::cos(-alpha);
    const float sb = std::sin(-beta), cb = std::cos(-beta);
    const float sc = std::sin(-gamma), cc = std::cos(-gamma);
    float* m = inverse->transform;
    // This rotation does not include the y negation of VIEW_Build; VIEW_InverseTransform undoes
    // that separately before applying it.
    m[0] = cc * cb;
    m[1] = cc * sb * sa - sc * ca;
    m[2] = cc * sb * ca + sc * sa;
    m[3] = sc * cb;
    m[4] = sc * sb * sa + cc * ca;
    m[5] = sc * sb * ca - cc * sa;
    m[6] = -sb;
    m[7] = cb * sa;
    m[8] = cb * ca;
    for (int i = 0; i < 3; ++i) m[9 + i] = -view->transform[9 + i];
    projection(inverse, width, height, offsetX, offsetY, fovX, fovY);
}

void VIEW_SetClip(ViewRecord* view, float left, float right, float top, float bottom, float near, float far) {
    // Scales depth so that the far plane lands on VIEW_DEPTHRANGE whatever far is. With near 16
    // and far 80000, k is about 0.0000124 and nearDepth about 0.000198. far must not be zero.
    const float k = VIEW_DEPTHRANGE / far;
    view->clipLeft = left;
    view->clipRight = right;
    view->clipTop = top;
    view->clipBottom = bottom;
    view->depthScale = k;
    view->nearDepth = k * near;
    view->farDepth = k * far;
}

// For points given in units scaled by the same factor. With factor 2 the camera depth doubles and
// depthScale halves, so scaled depth, near and far tests and screen positions stay as they were.
void VIEW_Scale(ViewRecord* view, float factor) {
    for (int i = 9; i < 12; ++i) view->transform[i] *= factor;
    view->depthScale /= factor;
}

void VIEW_RuntimeTransform(const ViewRecord* view, float scale, float* matrix, float* translation) {
    for (int r = 0; r < 3; ++r) {
        const float sign = r == 1 ? -scale : scale;
        // Writes the transpose, as row vectors need, and negates camera axis 1. For example
        // transform[3] goes to matrix[1] times -scale.
        for (int k = 0; k < 3; ++k) matrix[3 * k + r] = view->transform[3 * r + k] * sign;
        translation[r] = view->transform[9 + r] * sign;
    }
}

void VIEW_ProjectPoints(int32_t n, const float* points, const ViewRecord* view, int32_t* xy, float* depth) {
    for (int32_t i = 0; i < n; ++i) {
        const Projected p = project(view, points + 3 * i);
        xy[2 * i] = VIEW_Truncate(p.x);
        xy[2 * i + 1] = VIEW_Truncate(p.y);
        depth[i] = p.depth;
    }
}

void VIEW_ProjectClipPoints(int32_t n, const float* points, const ViewRecord* view, int32_t* xy, float* depth,
                            uint32_t* codes) {
    for (int32_t i = 0; i < n; ++i) {
        const Projected p = project(view, points + 3 * i);
        const int32_t x = VIEW_Truncate(p.x), y = VIEW_Truncate(p.y);
        xy[2 * i] = x;
        xy[2 * i + 1] = y;
        depth[i] = p.depth;
        // Edges are tested on the truncated pixels, not the exact position: x = -0.5 becomes 0 and
        // passes a left edge of 0, where VIEW_TransformVertices would set CLIP_LEFT.
        codes[i] = edgecode(view, static_cast<float>(x), static_cast<float>(y), p.depth < 0) |
                   depthcode(view, p.depth * view->depthScale);
    }
}

void VIEW_TransformVertices(int32_t n, const float* points, VEXHAL_VERTEX* vertices, uint32_t* codes,
                            const ViewRecord* view) {
    for (int32_t i = 0; i < n; ++i) {
        const Projected p = project(view, points + 3 * i);
        VEXHAL_VERTEX& v = vertices[i];
        const float z = p.depth * view->depthScale;
        v.x = p.x;
        v.y = p.y;
        v.z = z;
        // z is camera depth times a constant, so this is proportional to the reciprocal of the
        // camera depth.
        v.oow = (1.0f / 65535.0f) / z;
        codes[i] = edgecode(view, p.x, p.y, z < 0) | depthcode(view, z);
    }
}

// Gives camera-space x and y without the perspective division; focal lengths and centre play no
// part.
void VIEW_TransformXY(int32_t n, const float* points, const ViewRecord* view, int32_t* xy) {
    for (int32_t i = 0; i < n; ++i) {
        xy[2 * i] = VIEW_Truncate(rowdot(view->transform, 0, points + 3 * i));
        xy[2 * i + 1] = VIEW_Truncate(rowdot(view->transform, 1, points + 3 * i));
    }
}

void VIEW_TransformPoints(int32_t n, const float* points, const ViewRecord* view, float* out) {
    for (int32_t i = 0; i < n; ++i) {
        const float* p = points + 3 * i;
        // All three are computed before storing, so out may be the same array as points.
        const float x = rowdot(view->transform, 0, p), y = rowdot(view->transform, 1, p),
                    z = rowdot(view->transform, 2, p);
        out[3 * i] = x;
        out[3 * i + 1] = y;
        out[3 * i + 2] = z;
    }
}

void VIEW_InverseTransform(int32_t n, const float* points, const ViewRecord* inverse, float* out) {
    const float* m = inverse->transform;
    for (int32_t i = 0; i < n; ++i) {
        const float* p = points + 3 * i;
        // Undoes the forward steps in reverse order: first the translation, whose negative is
        // stored in the inverse record, then the y negation, and last the rotation below.
        const float q[3] = {p[0] + m[9], -(p[1] + m[10]), p[2] + m[11]};
        for (int r = 0; r < 3; ++r)
            out[3 * i + r] = m[3 * r] * q[0] + m[3 * r + 1] * q[1] + m[3 * r + 2] * q[2];
    }
}

void VIEW_TransformShortVerts(int32_t n, const int16_t* vertices, const float* transform, float* out) {
    for (int32_t i = 0; i < n; ++i) {
        // Input advances by four integers a vertex and output by three floats.
        const float p[3] = {static_cast<float>(vertices[4 * i]), static_cast<float>(vertices[4 * i + 1]),
                            static_cast<float>(vertices[4 * i + 2])};
        for (int r = 0; r < 3; ++r) out[3 * i + r] = rowdot(transform, r, p);
    }
}

int32_t VIEW_ScreenToField(const ViewRecord* inverse, int32_t sx, int32_t sy, float* point) {
    // Inverts the projection at depth 100: with centre and focal length both 320, pixel 480 gives
    // (480 - 320) * 100 / 320 = 50. The second point is the camera origin, which transforms to the
    // eye. The depth chosen does not affect the direction, as that is normalized below.
    const float camera[6] = {(static_cast<float>(sx) - inverse->centreX) * 100.0f / inverse->focalX,
                             (static_cast<float>(sy) - inverse->centreY) * 100.0f / inverse->focalY,
                             100.0f,
                             0.0f,
                             0.0f,
                             0.0f};
    float field[6];
    VIEW_InverseTransform(2, camera, inverse, field);
    const float* o = field + 3;
    float d[3] = {field[0] - o[0], field[1] - o[1], field[2] - o[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0.0f) return -1;
    for (float& c : d) c /= length;
    // A ray parallel to the ground has no single crossing.
    if (d[1] == 0.0f) return -1;
    // Solves o.y + t * d.y = 0: an eye at height 50 with d.y = -0.5 gives t = 100. A negative t
    // means the ground lies behind the ray, and point is left untouched.
    const float t = -o[1] / d[1];
    if (t < 0.0f) return -1;
    point[0] = o[0] + t * d[0];
    point[1] = 0.0f;
    point[2] = o[2] + t * d[2];
    return 1;
}
