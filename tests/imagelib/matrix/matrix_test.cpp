/*
 * Checks the matrix functions against results worked out by hand or known from geometry. Vectors
 * are rows multiplied from the left, so translation sits in the last row and in a product the left
 * matrix acts first. Outputs are filled with a marker value where a builder must write the whole
 * matrix, and inputs double as outputs where working in place is allowed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "imagelib/Matrix4.h"

namespace {

// Takes the elements row by row. The list must hold at least 16 values, because the iterator isn't
// checked against its end.
Matrix4 Make(std::initializer_list<float> v) {
  Matrix4 r;
  auto it = v.begin();
  for (auto& row : r.m)
    for (float& x : row) x = *it++;
  return r;
}

// Elements are named from 1, so m[3][0] is reported as m41. A tolerance of 0 asks for exact
// equality.
void ExpectNear(const Matrix4& got, const Matrix4& want, float tol = 1e-6f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], tol) << "m" << i + 1 << j + 1;
}

void ExpectNear(const Vector4& got, const Vector4& want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
  EXPECT_NEAR(got.w, want.w, tol);
}

// An element that a builder forgets keeps its 9 and fails the comparison.
Matrix4 Garbage() { return Make({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}); }

const Matrix4 kA = Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
const Matrix4 kB = Make({2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, -1, 0, 2, 1});
// Worked by hand: kA x kB, kB x kA and kA x kA.
const Matrix4 kAB = Make({1, 5, 12, 13, 9, 13, 28, 33, 17, 21, 44, 53, 25, 29, 60, 73});
// The first element is row 1 of kB times column 1 of kA: 2 * 1 + 0 * 5 + 1 * 9 + 0 * 13 = 11. It
// differs from the 1 in kAB, so swapped operands are noticed.
const Matrix4 kBA = Make({11, 14, 17, 20, 44, 48, 52, 56, 28, 32, 36, 40, 30, 32, 34, 36});
const Matrix4 kAA = Make({90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600});

TEST(Matrix4, BuildersWriteEveryElement) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    Matrix4* (*build)(Matrix4*);
    Matrix4 want;
  };
  // The projection maps depth 2 to 10 onto 0 to 1: scale 1 / (10 - 2) = 1/8 and offset -2/8.
  const Case cases[] = {
      {"identity", [](Matrix4* o) { return MatrixIdentity(o); },
       Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"scaling", [](Matrix4* o) { return MakeScalingMatrix(o, 2, 3, 4); },
       Make({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
      {"translation", [](Matrix4* o) { return MakeTranslationMatrix(o, 5, 6, 7); },
       Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
      {"rotation_z", [](Matrix4* o) { return MakeRotationZMatrix(o, std::numbers::pi_v<float> / 6); },
       Make({std::sqrt(3.0f) / 2, 0.5f, 0, 0, -0.5f, std::sqrt(3.0f) / 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"ortho", [](Matrix4* o) { return MakeOrthoProjection(o, 800, 600, 2, 10); },
       Make({2.0f / 800, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, 1.0f / 8, 0, 0, 0, -2.0f / 8, 1})},
      {"transform_of_nothing", [](Matrix4* o) { return MakeTransformMatrix(o, nullptr, nullptr, nullptr, nullptr); },
       Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"transform_translation_only",
       [](Matrix4* o) {
         const Vector3 t{5, 6, 7};
         return MakeTransformMatrix(o, nullptr, nullptr, nullptr, &t);
       },
       Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
      {"transform_centre_without_rotation",
       [](Matrix4* o) {
         // The centre belongs to the rotation alone. Without a rotation it must leave no
         // translation behind, and the scaling stays about the origin.
         const Vector3 s{2, 3, 4}, c{10, 20, 30};
         return MakeTransformMatrix(o, &s, &c, nullptr, nullptr);
       },
       Make({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 out = Garbage();
    // Builders return their output pointer, so calls can be nested.
    EXPECT_EQ(c.build(&out), &out);
    ExpectNear(out, c.want);
  }
}

// The output may be the left operand, the right one or both, so no input element may be read after
// it was overwritten. Whole numbers this small are exact in float, which permits a tolerance of 0.
TEST(Matrix4, MultiplyIsExactForEveryAliasing) {
  Matrix4 out = Garbage();
  EXPECT_EQ(MultiplyMatrix(&out, &kA, &kB), &out);
  ExpectNear(out, kAB, 0);

  Matrix4 a = kA;
  MultiplyMatrix(&a, &a, &kB);
  ExpectNear(a, kAB, 0);

  Matrix4 b = kB;
  MultiplyMatrix(&b, &kA, &b);
  ExpectNear(b, kAB, 0);

  b = kB;
  MultiplyMatrix(&b, &b, &kA);
  ExpectNear(b, kBA, 0);

  Matrix4 m = kA;
  MultiplyMatrix(&m, &m, &m);
  ExpectNear(m, kAA, 0);
}

TEST(Matrix4, TransposeAndVectorTransformMayWorkInPlace) {
  Matrix4 t = kA;
  EXPECT_EQ(TransposeMatrix(&t, &t), &t);
  ExpectNear(t, Make({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}), 0);

  Vector4 v{1, 0, -1, 2};
  EXPECT_EQ(TransformVector4(&v, &v, &kA), &v);
  // The sum is row 1 minus row 3 plus twice row 4; for x that is 1 - 9 + 26 = 18.
  ExpectNear(v, {1 - 9 + 26, 2 - 10 + 28, 3 - 11 + 30, 4 - 12 + 32}, 0);
}

TEST(Matrix4, OrthoProjectionMapsTheScreenCornerToOne) {
  Matrix4 p;
  MakeOrthoProjection(&p, 800, 600, 0, 1);
  // The origin is the screen's centre, so half of 800 x 600 is the corner: 400 * 2 / 800 = 1. With
  // near 0 and far 1 the depth passes unchanged.
  Vector4 v{400, 300, 0.5f, 1}, out;
  TransformVector4(&out, &v, &p);
  ExpectNear(out, {1, 1, 0.5f, 1}, 0);
}

TEST(Matrix4, QuaternionRotationsTurnTheAxesTheRightWay) {
  const float h = std::sqrt(0.5f);  // sin and cos of 45 degrees: quaternions of quarter turns
  struct Case {
    const char* name;
    Quaternion q;
    Vector4 in, want;
  };
  const Case cases[] = {
      {"about_z_x_to_y", {0, 0, h, h}, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {"about_x_y_to_z", {h, 0, 0, h}, {0, 1, 0, 1}, {0, 0, 1, 1}},
      {"about_y_z_to_x", {0, h, 0, h}, {0, 0, 1, 1}, {1, 0, 0, 1}},
      {"identity", {0, 0, 0, 1}, {3, -4, 5, 1}, {3, -4, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 r = Garbage();
    EXPECT_EQ(MakeRotationMatrixFromQuaternion(&r, &c.q), &r);
    Vector4 out;
    TransformVector4(&out, &c.in, &r);
    ExpectNear(out, c.want);
  }

  // A turn about Z by quaternion equals the Z rotation builder.
  const float a = 0.7f;
  // A quaternion holds the sine and cosine of half the angle.
  const Quaternion q{0, 0, std::sin(a / 2), std::cos(a / 2)};
  Matrix4 fromQ, fromZ;
  MakeRotationMatrixFromQuaternion(&fromQ, &q);
  MakeRotationZMatrix(&fromZ, a);
  ExpectNear(fromQ, fromZ);
}

TEST(Matrix4, TransformScalesThenRotatesAboutTheCentreThenTranslates) {
  const float h = std::sqrt(0.5f);
  const Vector3 s{2, 3, 1}, c{10, 20, 0}, t{5, 6, 7};
  const Quaternion q{0, 0, h, h};  // a quarter turn about Z: (x, y) -> (-y, x)
  Matrix4 m;
  MakeTransformMatrix(&m, &s, &c, &q, &t);
  // (1, 1, 0) -> scaled (2, 3) -> about the centre (-8, -17) -> turned (17, -8) -> back (27, 12) -> moved.
  const Vector4 p{1, 1, 0, 1};
  Vector4 out;
  TransformVector4(&out, &p, &m);
  // (27, 12, 0) moved by (5, 6, 7).
  ExpectNear(out, {32, 18, 7, 1});

  // With no centre given the turn is about the origin: (1, 1) becomes (-1, 1).
  MakeTransformMatrix(&m, nullptr, nullptr, &q, nullptr);
  TransformVector4(&out, &p, &m);
  ExpectNear(out, {-1, 1, 0, 1});
}

}  // namespace
