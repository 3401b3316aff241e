#include "model/score.h"

namespace model {

Award AwardAnswer(GameState& st) {
  const core::LadderStep step = core::StepForPoints(st.RoundPoints);
  st.PointStep = step.pointStep;
  core::RequireIntact(st.RoundPoints);
  if (!st.RestoringGame && !st.Redrawing) {
    st.RoundPoints += st.PointStep;
    st.TotalScore = core::TotalScoreFor(st.RoundPoints, st.Cycle);
  }
  return {step.highlight, step.unhighlight, step.cycleEnd && !st.Redrawing && !st.RestoringGame};
}

}  // namespace model
