// 4 x 4 matrices in single precision for the projection and the sprite transforms. Vectors are rows
// multiplied on the left (v x M): the translation sits in the fourth row and A x B applies A first.
#pragma once

struct Matrix4 {
  float m[4][4];  // m[row][column]: m[0][0] is m11, m[3][0..2] the translation
};

struct Vector3 {
  float x, y, z;
};

struct Vector4 {
  float x, y, z, w;
};

struct Quaternion {
  float x, y, z, w;
};

// Every builder writes into its first argument and returns it. Outputs may alias inputs.
Matrix4* MatrixIdentity(Matrix4* out);
Vector4* TransformVector4(Vector4* out, const Vector4* v, const Matrix4* m);
Matrix4* MultiplyMatrix(Matrix4* out, const Matrix4* a, const Matrix4* b);
Matrix4* TransposeMatrix(Matrix4* out, const Matrix4* m);
Matrix4* MakeScalingMatrix(Matrix4* out, float sx, float sy, float sz);
Matrix4* MakeTranslationMatrix(Matrix4* out, float tx, float ty, float tz);
Matrix4* MakeRotationZMatrix(Matrix4* out, float angle);
// q must be a unit quaternion.
Matrix4* MakeRotationMatrixFromQuaternion(Matrix4* out, const Quaternion* q);
Matrix4* MakeOrthoProjection(Matrix4* out, float w, float h, float zn, float zf);
// Scaling, then rotation about the centre, then translation. Any argument may be null: no scaling, a
// rotation about the origin, no rotation (the centre is then unused), no translation.
Matrix4* MakeTransformMatrix(Matrix4* out, const Vector3* scaling, const Vector3* rotationCentre,
                             const Quaternion* rotation, const Vector3* translation);
