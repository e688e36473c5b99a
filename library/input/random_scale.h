// The mapping from a unit draw to a float range, shared by RandomFloat and RandomFloatRange and
// visible to tests, which feed it the largest unit the generator can produce.
#pragma once

// lo + unit * (hi - lo) in double precision, rounded to float and kept strictly on lo's side of
// hi; unit is in [0, 1). lo and hi may be in either order, but must differ.
float ScaleUnitToRange(double unit, float lo, float hi);
