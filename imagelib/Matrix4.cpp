/*
 * Builds and combines 4 x 4 matrices for row vectors: a vector stands to the left of the matrix,
 * and translation sits in row 3. The functions write through out and return it, so calls can be
 * nested. MakeTransformMatrix puts the simpler builders together into one scale, rotate and move
 * matrix.
 */
#include "imagelib/Matrix4.h"

#include <cmath>

namespace {

void Zero(Matrix4* out) {
  for (auto& row : out->m)
    for (float& v : row) v = 0.0f;
}

// Equals multiplying by a translation matrix on the right, provided the last column of out is 0,
// 0, 0, 1.
void AddToTranslation(Matrix4* out, const Vector3& v, float sign) {
  out->m[3][0] += sign * v.x;
  out->m[3][1] += sign * v.y;
  out->m[3][2] += sign * v.z;
}

}  // namespace

Matrix4* MatrixIdentity(Matrix4* out) {
  Zero(out);
  for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
  return out;
}

Vector4* TransformVector4(Vector4* out, const Vector4* v, const Matrix4* m) {
  // Copied first so that out may be the same vector as v.
  const float in[4] = {v->x, v->y, v->z, v->w};
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
  *out = {r[0], r[1], r[2], r[3]};
  return out;
}

// With row vectors the product applies a first, then b.
Matrix4* MultiplyMatrix(Matrix4* out, const Matrix4* a, const Matrix4* b) {
  // Formed aside, so the output may be either operand or both.
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

Matrix4* TransposeMatrix(Matrix4* out, const Matrix4* m) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

Matrix4* MakeScalingMatrix(Matrix4* out, float sx, float sy, float sz) {
  Zero(out);
  out->m[0][0] = sx;
  out->m[1][1] = sy;
  out->m[2][2] = sz;
  out->m[3][3] = 1.0f;
  return out;
}

Matrix4* MakeTranslationMatrix(Matrix4* out, float tx, float ty, float tz) {
  MatrixIdentity(out);
  out->m[3][0] = tx;
  out->m[3][1] = ty;
  out->m[3][2] = tz;
  return out;
}

// The angle is in radians; a positive one turns the x axis towards the y axis.
Matrix4* MakeRotationZMatrix(Matrix4* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  Zero(out);
  out->m[0][0] = c;
  out->m[0][1] = s;
  out->m[1][0] = -s;
  out->m[1][1] = c;
  out->m[2][2] = 1.0f;
  out->m[3][3] = 1.0f;
  return out;
}

// Expects a unit quaternion, as nothing is normalised here. For (0, 0, 0.7071, 0.7071), m[0][0] is
// 0 and m[0][1] is 1, a quarter turn about z.
Matrix4* MakeRotationMatrixFromQuaternion(Matrix4* out, const Quaternion* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  Zero(out);
  out->m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
  out->m[0][1] = 2.0f * x * y + 2.0f * z * w;
  out->m[0][2] = 2.0f * x * z - 2.0f * y * w;
  out->m[1][0] = 2.0f * x * y - 2.0f * z * w;
  out->m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
  out->m[1][2] = 2.0f * y * z + 2.0f * x * w;
  out->m[2][0] = 2.0f * x * z + 2.0f * y * w;
  out->m[2][1] = 2.0f * y * z - 2.0f * x * w;
  out->m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
  out->m[3][3] = 1.0f;
  return out;
}

// Maps x and y from plus or minus half of w and h to plus or minus 1, and z from zn..zf to 0..1.
// With 1 and 101, z = 1 gives 0.01 - 0.01 = 0. Neither w, h nor zf - zn may be zero.
Matrix4* MakeOrthoProjection(Matrix4* out, float w, float h, float zn, float zf) {
  Zero(out);
  out->m[0][0] = 2.0f / w;
  out->m[1][1] = 2.0f / h;
  out->m[2][2] = 1.0f / (zf - zn);
  out->m[3][2] = -zn / (zf - zn);
  out->m[3][3] = 1.0f;
  return out;
}

// Scaling comes first, about the origin, then rotation about the centre, then translation. A null
// argument skips its step, and a centre without a rotation is ignored.
Matrix4* MakeTransformMatrix(Matrix4* out, const Vector3* scaling, const Vector3* rotationCentre,
                             const Quaternion* rotation, const Vector3* translation) {
  if (scaling)
    MakeScalingMatrix(out, scaling->x, scaling->y, scaling->z);
  else
    MatrixIdentity(out);
  if (rotation) {
    Matrix4 r;
    MakeRotationMatrixFromQuaternion(&r, rotation);
    // Moves the centre to the origin for the turn and back afterwards. With centre (1, 0, 0) and a
    // quarter turn about z, the point (2, 0, 0) ends at (1, 1, 0).
    if (rotationCentre) AddToTranslation(out, *rotationCentre, -1.0f);
    MultiplyMatrix(out, out, &r);
    if (rotationCentre) AddToTranslation(out, *rotationCentre, 1.0f);
  }
  if (translation) AddToTranslation(out, *translation, 1.0f);
  return out;
}
