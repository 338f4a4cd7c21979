C     TRAPEZ: INTEGRATE A FUNCTION BY THE TRAPEZOIDAL RULE
C     AND PRINT THE RESULT FOR A FEW STEP COUNTS.
*
      PROGRAM TRAPEZ
      INTEGER N
      REAL A, B, S
      A = 0.0
      B = 3.14159265
      DO 10 N = 2, 64, 2
         CALL TRAP(A, B, N, S)
         WRITE (*, 100) N, S
   10 CONTINUE
  100 FORMAT (' STEPS ', I4, '   INTEGRAL ', F12.6)
      END

C     S := TRAPEZOIDAL SUM OF F OVER (A, B) WITH N STEPS
      SUBROUTINE TRAP(A, B, N, S)
      INTEGER N, I
      REAL A, B, S, H, F
      H = (B - A) / N
      S = 0.5 * (F(A) + F(B))
      DO 20 I = 1, N - 1
         S = S + F(A + I * H)
   20 CONTINUE
      S = S * H
      END

      REAL FUNCTION F(X)
      REAL X
      F = SIN(X) *
     &    X
      END
